#include "services/download_lines.hpp"

#include <charconv>

#include <fmt/format.h>

#include "util/unicode_space.hpp"

namespace vantrel {

namespace {

constexpr std::string_view kProgressPattern =
    R"(\[download\]\s+(\d+(?:\.\d+)?)%\s+of\s+~?\s*(\S+)\s+at\s+(\S+)\s+ETA\s+(\S+))";
constexpr std::string_view kLivePattern = R"(size=\s*(\S+)\s+time=(\S+)\s+bitrate=\s*(\S+))";
constexpr std::string_view kDestinationPattern =
    R"(\[(?:download|Merger|ExtractAudio)\]\s+Destination:\s+(.+))";
constexpr std::string_view kMergerPattern = R"re(\[Merger\]\s+Merging formats into\s+"(.+)")re";
constexpr std::string_view kAlreadyTherePattern =
    R"(^\[download\] (.+) has already been downloaded$)";
// "[info] Writing video thumbnail 0 to: <path>", "[info] Writing video subtitles to: <path>".
constexpr std::string_view kSideFilePattern =
    R"(^\[info\] Writing \S+ (?:thumbnail \S+|subtitles) to: (.+))";
// '[ThumbnailsConvertor] Converting thumbnail "<path>" to png', and its renaming of a thumbnail
// with the wrong extension ('Correcting thumbnail "<path>" extension to webp'): either writes
// the path with the new extension.
constexpr std::string_view kThumbnailCopyPattern =
    R"re(^\[ThumbnailsConvertor\] \S+ thumbnail "(.+)" (?:extension )?to (\w+)$)re";
constexpr std::string_view kNextItemPattern =
    R"(^\[download\] Downloading (?:item|video) \d+ of \d+)";

float read_percent(std::string_view text) {
    float value = 0.0F;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0.0F;
}

// `path` with its extension replaced by `ext`, or added when it has none, as yt-dlp names a
// converted file: dots that begin the file name are no extension's.
std::string with_extension(std::string_view path, std::string_view ext) {
    const size_t sep = path.find_last_of("/\\");
    const size_t name = sep == std::string_view::npos ? 0 : sep + 1;
    const size_t dot = path.rfind('.');
    const bool has_ext =
        dot != std::string_view::npos && dot > name &&
        path.substr(name, dot - name).find_first_not_of('.') != std::string_view::npos;
    return fmt::format("{}.{}", has_ext ? path.substr(0, dot) : path, ext);
}

AnnouncedFile announced(AnnouncedFile::Kind kind, std::string_view path) {
    return {kind, std::string(trim_unicode_space(path))};
}

}  // namespace

Result<DownloadLines> DownloadLines::compile() {
    auto progress = Regex::compile(kProgressPattern);
    auto live = Regex::compile(kLivePattern);
    auto destination = Regex::compile(kDestinationPattern);
    auto merger = Regex::compile(kMergerPattern);
    auto already_there = Regex::compile(kAlreadyTherePattern);
    auto side_file = Regex::compile(kSideFilePattern);
    auto thumbnail_copy = Regex::compile(kThumbnailCopyPattern);
    auto next_item = Regex::compile(kNextItemPattern);
    for (const auto* r : {&progress, &live, &destination, &merger, &already_there, &side_file,
                          &thumbnail_copy, &next_item}) {
        if (!*r) {
            return fail(r->error());
        }
    }
    return DownloadLines(
        std::move(*progress), std::move(*live),
        FilePatterns{std::move(*destination), std::move(*merger), std::move(*already_there),
                     std::move(*side_file), std::move(*thumbnail_copy), std::move(*next_item)});
}

std::optional<DownloadProgress> DownloadLines::progress_row(std::string_view id,
                                                            std::string_view line) const {
    if (auto m = progress_.search(line)) {
        const auto& g = *m;
        const float percent = read_percent(g[1]);
        return DownloadProgress{
            std::string(id),
            percent,
            std::string(g[3]),
            fmt::format("{:.1f}%", percent),
            std::string(g[2]),
            std::string(g[4]),
            std::string(percent >= 100.0F ? kStatusProcessing : kStatusDownloading),
            std::nullopt,
        };
    }
    if (auto m = live_.search(line)) {
        const auto& g = *m;
        return DownloadProgress{
            std::string(id),          -1.0F,
            std::string(g[3]),        std::string(g[1]),
            std::string(g[1]),        std::string(g[2]),
            std::string(kStatusLive), "🔴 CANLI YAYIN KAYDEDİLİYOR",
        };
    }
    return std::nullopt;
}

std::optional<AnnouncedFile> DownloadLines::announced_file(std::string_view line) const {
    using Kind = AnnouncedFile::Kind;
    if (auto m = files_.destination.search(line)) {
        return announced(Kind::Destination, (*m)[1]);
    }
    if (auto m = files_.merger.search(line)) {
        return announced(Kind::Destination, (*m)[1]);
    }
    // Its end is checked first: the pattern alone would run over every progress line.
    if (auto m = line.ends_with(" has already been downloaded") ? files_.already_there.search(line)
                                                                : std::nullopt) {
        // yt-dlp's wording when the name cannot be printed in the console's encoding.
        if ((*m)[1] == "The file") {
            return std::nullopt;
        }
        return announced(Kind::AlreadyThere, (*m)[1]);
    }
    if (auto m = files_.side_file.search(line)) {
        return announced(Kind::SideFile, (*m)[1]);
    }
    if (auto m = files_.thumbnail_copy.search(line)) {
        return announced(Kind::SideFile, with_extension(trim_unicode_space((*m)[1]), (*m)[2]));
    }
    if (files_.next_item.search(line)) {
        return AnnouncedFile{Kind::NextItem, {}};
    }
    return std::nullopt;
}

std::string_view console_level(std::string_view line) {
    if (line.starts_with("ERROR") || line.find("HTTP Error") != std::string_view::npos) {
        return "error";
    }
    if (line.starts_with("WARNING")) {
        return "warn";
    }
    if (line.find("[Merger]") != std::string_view::npos ||
        line.find("[ExtractAudio]") != std::string_view::npos) {
        return "accent";
    }
    return "info";
}

std::optional<std::string> file_name_of(std::string_view path) {
    for (;;) {
        while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
            path.remove_suffix(1);
        }
        const size_t sep = path.find_last_of("/\\");
        const std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
        if (last == ".") {
            // "a/." names "a", as path normalisation would have it.
            path.remove_suffix(1);
            if (path.empty()) {
                return std::nullopt;
            }
            continue;
        }
        if (last.empty() || last == "..") {
            return std::nullopt;
        }
        return std::string(last);
    }
}

}  // namespace vantrel
