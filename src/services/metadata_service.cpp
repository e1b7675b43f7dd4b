/*
 * Runs yt-dlp once as a probe and turns its one JSON document into the MediaMetadata record the
 * page shows. fetch_metadata checks the address length, builds the arguments (config files
 * ignored, then cookies, proxy, "--" and the address), runs the child under a time and output
 * limit, and maps each kind of failure to its own error. metadata_from_output then checks the
 * nesting depth and parses the document, and metadata_from_document reads the title, uploader,
 * duration, thumbnail, playlist shape and quality labels, with Turkish placeholders for fields
 * that are absent.
 */
#include "services/metadata_service.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/child_process.hpp"
#include "services/address_length.hpp"
#include "services/paths.hpp"
#include "services/ytdlp_args.hpp"
#include "util/duration_text.hpp"
#include "util/json_depth.hpp"
#include "util/json_read.hpp"
#include "util/json_text.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

using nlohmann::json;

namespace {

using json_read::member;
using json_read::string_member;

// Five common heights get a named label; any other height is plain, so 480 gives "480p".
std::string quality_label(uint64_t height) {
    switch (height) {
        case 4320:
            return "4320p (8K)";
        case 2160:
            return "2160p (4K)";
        case 1440:
            return "1440p (2K)";
        case 1080:
            return "1080p (FHD)";
        case 720:
            return "720p (HD)";
        default:
            return fmt::format("{}p", height);
    }
}

// The list always begins with the best-quality entry, so a document without formats still gives
// one label. Heights come out distinct and descending: heights 720, 1080 and 720 give the best
// entry, then "1080p (FHD)", then "720p (HD)".
std::vector<std::string> resolutions(const json& document) {
    std::vector<std::string> labels = {"Best Quality (En İyi)"};
    const json* formats = member(document, "formats");
    if (formats == nullptr || !formats->is_array()) {
        return labels;
    }
    std::vector<uint64_t> heights;
    for (const json& format : *formats) {
        const json* height = member(format, "height");
        // A format without a height, or with one that is not a non-negative integer, adds no
        // label.
        if (height == nullptr) {
            continue;
        }
        if (height->is_number_unsigned()) {
            heights.push_back(height->get<uint64_t>());
        } else if (height->is_number_integer() && height->get<int64_t>() >= 0) {
            heights.push_back(static_cast<uint64_t>(height->get<int64_t>()));
        }
    }
    // Sorted before std::unique, which removes only adjacent duplicates.
    std::sort(heights.begin(), heights.end(), std::greater<>());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    for (uint64_t h : heights) {
        labels.push_back(quality_label(h));
    }
    return labels;
}

}  // namespace

std::string format_duration(std::optional<double> seconds) {
    // The negated comparison also catches zero and negatives, so nothing, NaN, 0 and -5 all give
    // the dash.
    if (!seconds || std::isnan(*seconds) || !(*seconds > 0.0)) {
        return "—";
    }
    // Converting a double at or above 2^64 to uint64_t is undefined, so such values clamp to the
    // maximum. Fractions are truncated: 59.9 gives 59 seconds.
    constexpr double kMax = static_cast<double>(std::numeric_limits<uint64_t>::max());
    const uint64_t s =
        *seconds >= kMax ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(*seconds);
    return format_seconds(s);
}

MediaMetadata metadata_from_document(const json& document, std::string_view url) {
    MediaMetadata m;
    m.url = std::string(url);
    m.title = string_member(document, "title").value_or("Bilinmeyen Başlık");

    // The first of these that is present decides, whatever its type: a null uploader is not
    // passed over for the channel.
    m.uploader = "Bilinmeyen Kanal";
    for (const char* key : {"uploader", "channel", "uploader_id"}) {
        if (const json* value = member(document, key)) {
            if (value->is_string()) {
                m.uploader = value->get<std::string>();
            }
            // Leaving the loop even for a non-string value keeps the placeholder: {"uploader":
            // null, "channel": "X"} gives the placeholder, not "X".
            break;
        }
    }

    // Integer and floating durations are both read as double; a string duration leaves
    // duration_seconds empty, so the text is the dash.
    if (const json* duration = member(document, "duration"); duration && duration->is_number()) {
        m.duration_seconds = duration->get<double>();
    }
    m.duration = format_duration(m.duration_seconds);
    m.thumbnail = string_member(document, "thumbnail").value_or("");

    const json* type = member(document, "_type");
    const json* entries = member(document, "entries");
    const bool has_entries = entries != nullptr && entries->is_array();
    // A playlist is recognised either by its _type or by an entries array, but playlist_count is
    // set only from the array, so a "playlist" type without entries leaves the count at its
    // default.
    m.is_playlist = (type != nullptr && type->is_string() && *type == "playlist") || has_entries;
    if (has_entries) {
        m.playlist_count = entries->size();
    }
    m.resolutions = resolutions(document);
    return m;
}

Result<MediaMetadata> fetch_metadata(std::string_view url, const AppConfig& config,
                                     std::chrono::milliseconds limit) {
    // The address is checked before any process is started.
    if (auto fits = check_address_length(url); !fits) {
        return fail(fits.error());
    }
    // Never fails: with no installed copy found this is the bare name, left to the system's
    // program search.
    const std::filesystem::path ytdlp = resolve_binary_path("yt-dlp");
    std::vector<std::string> args = {std::string(kIgnoreConfig), "--dump-single-json",
                                     "--no-warnings", "--skip-download", "--flat-playlist"};
    append_cookie_args(args, config);
    if (!config.proxy.empty()) {
        args.insert(args.end(), {"--proxy", config.proxy});
    }
    // Options first, then "--": an address that begins with "-" must not be read as an option.
    args.insert(args.end(), {"--", std::string(url)});

    // The child is ended with its tree when `limit` or the output limit is passed.
    auto run = platform::run_and_collect(ytdlp, args, limit, kMetadataOutputLimit);
    if (!run) {
        return fail(AppError::process("yt-dlp çalıştırılamadı: " + run.error().message()));
    }
    if (run->timed_out) {
        return fail(
            AppError::network("Medya bilgisi alma işlemi zaman aşımına uğradı (30 saniye)"));
    }
    if (run->overflowed) {
        // Shifting by 20 turns bytes into MiB, so 32 << 20 is reported as 32.
        return fail(AppError::process(
            fmt::format("yt-dlp çıktısı {} MiB sınırını aştı, medya bilgisi okunmadı",
                        kMetadataOutputLimit >> 20)));
    }
    if (!run->status.success()) {
        // The error output is made valid UTF-8, trimmed, then cut at a character boundary to
        // kMetadataErrorTextBytes.
        const std::string err = sanitize_utf8(run->err);
        return fail(
            AppError::network("Medya bilgisi çekilemedi: " +
                              utf8_prefix(trim_unicode_space(err), kMetadataErrorTextBytes)));
    }

    return metadata_from_output(run->out, url);
}

Result<MediaMetadata> metadata_from_output(std::string_view output, std::string_view url) {
    // Sanitised first, so the depth check and both parsers see the same valid UTF-8.
    const std::string out = sanitize_utf8(output);
    // Refused before the parse: millions of nested arrays fit under the output limit and would
    // take gigabytes and tens of seconds to parse into values that are never looked at.
    if (!json_nesting_within(out, kMetadataMaxDepth)) {
        return fail(AppError::json(
            fmt::format("Metadata JSON çözümlenemedi: JSON {} düzeyden derin iç içe geçiyor",
                        kMetadataMaxDepth)));
    }
    // With exceptions off, a bad document comes back discarded instead of throwing.
    const json document = json::parse(out, nullptr, false);
    if (document.is_discarded()) {
        // Parse again with the locating parser only to word the fault as the other readers do.
        auto located = json_text::parse(out);
        // When the locating parser accepts what nlohmann rejected, the generic "invalid JSON" is
        // used instead.
        return fail(AppError::json("Metadata JSON çözümlenemedi: " +
                                   (located ? std::string("invalid JSON") : located.error())));
    }
    return metadata_from_document(document, url);
}

}  // namespace vantrel
