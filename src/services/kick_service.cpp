#include "services/kick_service.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/http_client.hpp"
#include "util/duration_text.hpp"
#include "util/json_depth.hpp"
#include "util/json_read.hpp"
#include "util/percent_encode.hpp"
#include "util/unicode_case.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

using nlohmann::json;

namespace {

using json_read::string_value;

constexpr std::string_view kHost = "kick.com";
constexpr std::string_view kHostNeedle = "kick.com/";
// Site sections that share the channel's place in the path.
constexpr std::array<std::string_view, 3> kExcludedSegments = {"video", "clips", "categories"};

constexpr std::string_view kEmptyInputText = "Kanal adı veya Kick URL'si boş olamaz";
constexpr std::string_view kNoChannelText = "Geçerli bir Kick kanal adı bulunamadı";

constexpr size_t kMaxVods = 20;
constexpr size_t kMaxClips = 30;
constexpr std::string_view kNoDate = "—";
// Kick's answers nest a few levels; a deeper one is refused whole, since writing an id back out
// as JSON text takes one call per level and a hostile answer could exhaust the stack.
constexpr size_t kMaxAnswerDepth = 127;
// Kick's answers are tens of kilobytes. The limit counts decoded bytes: a compressed answer
// that inflates past it fails like any other request, before it can take gigabytes.
constexpr uint64_t kMaxAnswerBytes = uint64_t{8} << 20;

// Whether the text ends in the bare host ("https://kick.com/" after its slashes went).
bool ends_in_bare_host(std::string_view text) {
    if (!text.ends_with(kHost)) {
        return false;
    }
    const size_t before = text.size() - kHost.size();
    return before == 0 || text[before - 1] == '/' || text[before - 1] == '.';
}

// ---- reading the API's answers: anything of the wrong shape counts as absent ----

const json* member(const json* value, std::string_view key) {
    return value == nullptr ? nullptr : json_read::member(*value, key);
}

std::optional<uint64_t> whole_number_of(const json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto number = json_read::read_u64(*value);
    return number ? std::optional(*number) : std::nullopt;
}

// The first ten characters of a creation time: its date part in ISO form.
std::string date_of(const json* element) {
    const auto created = string_value(member(element, "created_at"));
    if (!created) {
        return std::string(kNoDate);
    }
    size_t end = 0;
    for (size_t chars = 0; end < created->size() && chars < 10; ++chars) {
        ++end;
        while (end < created->size() && is_utf8_continuation((*created)[end])) {
            ++end;
        }
    }
    return created->substr(0, end);
}

// The item's id for the page (compact JSON text) and for its address (a string's content, not
// its quoted form), encoded so that it stays one path segment.
struct ItemId {
    std::string text;
    std::string path_segment;
};

ItemId id_of(const json* element) {
    const json* id = member(element, "id");
    if (id == nullptr) {
        return {};
    }
    std::string text = id->dump(-1, ' ', false, json::error_handler_t::replace);
    std::string segment =
        percent_encode_path_segment(id->is_string() ? id->get<std::string>() : text);
    return {std::move(text), std::move(segment)};
}

KickChannelInfo channel_from(const json& answer, const std::string& slug) {
    const json* livestream = member(&answer, "livestream");
    KickChannelInfo info;
    info.channel_name = slug;
    info.is_live = livestream != nullptr && !livestream->is_null();
    info.stream_title = string_value(member(livestream, "session_title"));
    info.viewer_count = whole_number_of(member(livestream, "viewer_count"));
    const json* categories = member(livestream, "categories");
    if (categories != nullptr && categories->is_array() && !categories->empty()) {
        info.category = string_value(member(&categories->front(), "name"));
    }
    info.playback_url = string_value(member(&answer, "playback_url"));
    info.avatar_url = string_value(member(member(&answer, "user"), "profile_pic"));
    return info;
}

std::vector<KickVod> vods_from(const json& answer, std::string_view item_base) {
    std::vector<KickVod> vods;
    if (!answer.is_array()) {
        return vods;
    }
    const size_t count = std::min(answer.size(), kMaxVods);
    for (size_t i = 0; i < count; ++i) {
        const json* e = &answer[i];
        ItemId id = id_of(e);
        // A present session_title decides the title even when it is not text.
        const json* session_title = member(e, "session_title");
        const json* title = session_title != nullptr ? session_title : member(e, "title");
        KickVod vod;
        vod.title = string_value(title).value_or("Yayın Kaydı");
        // Broadcast durations come in milliseconds.
        vod.duration = format_seconds(whole_number_of(member(e, "duration")).value_or(0) / 1000);
        vod.views = whole_number_of(member(e, "views")).value_or(0);
        vod.date = date_of(e);
        vod.url = fmt::format("{}/videos/{}", item_base, id.path_segment);
        vod.thumbnail = string_value(member(member(e, "thumbnail"), "url"));
        vod.id = std::move(id.text);
        vods.push_back(std::move(vod));
    }
    return vods;
}

std::vector<KickClip> clips_from(const json& answer, std::string_view item_base) {
    std::vector<KickClip> clips;
    const json* list = member(&answer, "clips");
    if (list == nullptr || !list->is_array()) {
        list = answer.is_array() ? &answer : nullptr;
    }
    if (list == nullptr) {
        return clips;
    }
    const size_t count = std::min(list->size(), kMaxClips);
    for (size_t i = 0; i < count; ++i) {
        const json* e = &(*list)[i];
        ItemId id = id_of(e);
        KickClip clip;
        clip.title = string_value(member(e, "title")).value_or("Klip");
        // Clip durations come in seconds.
        clip.duration = format_seconds(whole_number_of(member(e, "duration")).value_or(0));
        clip.views = whole_number_of(member(e, "views")).value_or(0);
        clip.date = date_of(e);
        clip.url = string_value(member(e, "clip_url"))
                       .value_or(fmt::format("{}/clips/{}", item_base, id.path_segment));
        clip.thumbnail = string_value(member(e, "thumbnail_url"));
        clip.creator = string_value(member(member(e, "creator"), "username"));
        clip.id = std::move(id.text);
        clips.push_back(std::move(clip));
    }
    return clips;
}

// The parsed body of an answer, or nothing when it is not JSON or nests too deep.
std::optional<json> parse_answer(std::string_view body) {
    if (!json_nesting_within(body, kMaxAnswerDepth)) {
        return std::nullopt;
    }
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

// One best-effort request: the body of a 2xx answer, or nothing.
std::optional<std::string> fetch_body(HttpClient& client, std::string url,
                                      std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = std::move(url);
    request.headers = build_browser_headers();
    request.timeout = timeout;
    request.max_body_bytes = kMaxAnswerBytes;
    auto response = client.get(request);
    if (!response || response->status < 200 || response->status > 299) {
        return std::nullopt;
    }
    return std::move(response->body);
}

}  // namespace

Result<std::string> extract_channel_slug(std::string_view input) {
    if (input.empty()) {
        return fail(AppError::invalid_input(std::string(kEmptyInputText)));
    }
    std::string_view text = input;
    while (text.ends_with('/')) {
        text.remove_suffix(1);
    }

    if (const size_t at = text.find(kHostNeedle); at != std::string_view::npos) {
        std::string_view segment = text.substr(at + kHostNeedle.size());
        segment = trim_unicode_space(segment.substr(0, segment.find('/')));
        // An address without a channel in it must not turn into a slug of its own.
        if (segment.empty() ||
            std::ranges::find(kExcludedSegments, segment) != kExcludedSegments.end()) {
            return fail(AppError::invalid_input(std::string(kNoChannelText)));
        }
        return to_lower_unicode(segment);
    }
    if (ends_in_bare_host(text)) {
        return fail(AppError::invalid_input(std::string(kNoChannelText)));
    }

    // A bare channel name, as written with or without its "@".
    std::string_view name = text;
    while (name.starts_with('@')) {
        name.remove_prefix(1);
    }
    name = trim_unicode_space(name);
    if (name.empty()) {
        return fail(AppError::invalid_input(std::string(kNoChannelText)));
    }
    return to_lower_unicode(name);
}

std::vector<std::pair<std::string, std::string>> build_browser_headers() {
    return {
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/128.0.0.0 Safari/537.36"},
        {"Accept", "application/json, text/plain, */*"},
    };
}

Result<KickDiscoveryResponse> discover_kick_channel(std::string_view input,
                                                    std::string_view base_url,
                                                    std::chrono::milliseconds timeout) {
    auto slug = extract_channel_slug(trim_unicode_space(input));
    if (!slug) {
        return fail(slug.error());
    }
    auto client = HttpClient::create();
    if (!client) {
        return fail(client.error());
    }
    // The slug travels as one path segment, whatever characters the user typed.
    const std::string segment = percent_encode_path_segment(*slug);
    const std::string item_base = fmt::format("{}/{}", base_url, segment);

    // Strictly one after the other, each judged on its own.
    KickAnswers answers;
    answers.channel =
        fetch_body(*client, fmt::format("{}/api/v1/channels/{}", base_url, segment), timeout);
    answers.videos = fetch_body(
        *client, fmt::format("{}/api/v2/channels/{}/videos", base_url, segment), timeout);
    answers.clips =
        fetch_body(*client, fmt::format("{}/api/v2/channels/{}/clips", base_url, segment), timeout);
    return read_kick_answers(answers, *slug, item_base);
}

KickDiscoveryResponse read_kick_answers(const KickAnswers& answers, const std::string& slug,
                                        std::string_view item_base) {
    KickDiscoveryResponse response;
    if (auto answer = answers.channel ? parse_answer(*answers.channel) : std::nullopt) {
        response.channel = channel_from(*answer, slug);
    }
    if (auto answer = answers.videos ? parse_answer(*answers.videos) : std::nullopt) {
        response.vods = vods_from(*answer, item_base);
    }
    if (auto answer = answers.clips ? parse_answer(*answers.clips) : std::nullopt) {
        response.clips = clips_from(*answer, item_base);
    }
    return response;
}

}  // namespace vantrel
