#include "services/ytdlp_args.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "services/paths.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace {

bool is_plain_extension(std::string_view format) {
    for (char c : format) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The first needle that the quality text contains decides; 0 means no limit. Containment lets
// the page's "1080p" and the probe's "1080p (FHD)" pick the same height.
unsigned height_limit(std::string_view quality) {
    constexpr std::array<std::pair<std::string_view, unsigned>, 10> table = {{
        {"4320p", 4320},
        {"8K", 4320},
        {"2160p", 2160},
        {"4K", 2160},
        {"1440p", 1440},
        {"2K", 1440},
        {"1080p", 1080},
        {"720p", 720},
        {"480p", 480},
        {"360p", 360},
    }};
    for (const auto& [needle, height] : table) {
        if (quality.find(needle) != std::string_view::npos) {
            return height;
        }
    }
    return 0;
}

std::string video_selector(unsigned height, bool mp4) {
    if (height == 0) {
        return mp4 ? "bv*[ext=mp4]+ba[ext=m4a]/bv*+ba/b" : "bv*+ba/b";
    }
    const std::string capped = fmt::format("bv*[height<={0}]+ba/b[height<={0}]/b", height);
    return mp4 ? fmt::format("bv*[height<={}][ext=mp4]+ba[ext=m4a]/", height) + capped : capped;
}

std::string audio_quality(std::string_view quality) {
    for (std::string_view q : {"320k", "256k", "192k", "128k"}) {
        if (quality == q) {
            std::string upper(q);
            upper.back() = 'K';
            return upper;
        }
    }
    return "0";
}

bool is_clip_time(std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789:.") == std::string_view::npos;
}

}  // namespace

std::string ytdlp_extension(std::string_view format) {
    return is_plain_extension(format) ? std::string(format) : "mp4";
}

bool extracts_audio(std::string_view media_type) {
    return media_type == "audio";
}

void append_cookie_args(std::vector<std::string>& args, const AppConfig& config) {
    if (config.cookies_mode == "file" && !config.cookies_path.empty()) {
        args.insert(args.end(), {"--cookies", config.cookies_path});
    } else if (config.cookies_mode == "browser" && !config.cookies_browser.empty()) {
        args.insert(args.end(), {"--cookies-from-browser", config.cookies_browser});
    }
}

std::vector<std::string> build_ytdlp_args(const DownloadRequest& request, const AppConfig& config,
                                          std::string_view output_dir, std::string_view started) {
    std::vector<std::string> args = {std::string(kIgnoreConfig)};

    std::string_view folder = output_dir;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        folder.remove_suffix(1);
    }
    // yt-dlp renders "is_live" as "True", "False" or "NA" (unknown); the field is set only when
    // it is neither of the last two, and the pattern matches (setting nothing) otherwise, so an
    // ordinary download gets no console line for it. The template adds " <started>" to the
    // title only when the field is set. "fulltitle" is the title as the site gives it: yt-dlp
    // adds the minute to a live stream's "title", which the start to the second replaces; for
    // any other download the two are the same, and without a title yt-dlp's made-up one is used.
    args.insert(args.end(),
                {"-o",
                 fmt::format("{}/%(fulltitle,title)s%({}& {}|)s.%(ext)s", folder,
                             kLiveRecordingField, started),
                 "--parse-metadata",
                 fmt::format("%(is_live)s:^(?P<{}>(?!False$|NA$).+)?", kLiveRecordingField)});

    const std::string ext = ytdlp_extension(request.format);
    if (extracts_audio(request.media_type)) {
        // yt-dlp picks audio alone for "-x" only while it deletes what it converted; it is
        // asked to keep that (below), so it is asked for audio alone.
        args.insert(args.end(), {"-f", "bestaudio/best", "-x", "--audio-format", ext,
                                 "--audio-quality", audio_quality(request.quality)});
    } else {
        args.insert(args.end(), {"-f", video_selector(height_limit(request.quality), ext == "mp4"),
                                 "--merge-output-format", ext});
    }
    // After a merge or a conversion yt-dlp deletes the files it started from, even one the user
    // had before the download, which it found already there and used. Kept, the driver removes
    // those that are the download's own (ConsumedFiles).
    args.emplace_back("--keep-video");

    if (request.clip_start && request.clip_end) {
        const std::string_view start = trim_unicode_space(*request.clip_start);
        const std::string_view end = trim_unicode_space(*request.clip_end);
        if (is_clip_time(start) && is_clip_time(end)) {
            args.insert(args.end(), {"--download-sections", fmt::format("*{}-{}", start, end),
                                     "--force-keyframes-at-cuts"});
        }
    }

    if (request.embed_subtitles.value_or(config.embed_subtitles)) {
        args.insert(args.end(), {"--write-subs", "--write-auto-subs", "--embed-subs", "--sub-langs",
                                 config.subtitle_lang});
    }
    if (request.embed_thumbnail.value_or(config.embed_thumbnail)) {
        args.emplace_back("--embed-thumbnail");
    }
    if (config.add_metadata) {
        args.emplace_back("--add-metadata");
    }
    if (const uint32_t fragments =
            request.concurrent_fragments.value_or(config.concurrent_fragments);
        fragments > 1) {
        args.insert(args.end(), {"--concurrent-fragments", std::to_string(fragments)});
    }
    if (request.sponsorblock.value_or(config.sponsorblock_remove)) {
        args.insert(args.end(), {"--sponsorblock-remove", config.sponsorblock_cats});
    }
    append_cookie_args(args, config);
    if (!config.speed_limit.empty()) {
        args.insert(args.end(), {"--limit-rate", config.speed_limit});
    }
    if (!config.proxy.empty()) {
        args.insert(args.end(), {"--proxy", config.proxy});
    }
    if (config.ignore_errors) {
        args.emplace_back("-i");
    }
    if (request.playlist_start) {
        args.insert(args.end(), {"--playlist-start", std::to_string(*request.playlist_start)});
    }
    if (request.playlist_end) {
        args.insert(args.end(), {"--playlist-end", std::to_string(*request.playlist_end)});
    }

    // When ffmpeg records (a live stream, a section), each packet goes to disk as it is muxed:
    // a stopped recording whose stream has stalled keeps ffmpeg waiting in its read past the
    // interrupt until it is killed, and what it still held in its buffers would be lost.
    args.insert(args.end(), {"--downloader-args", "ffmpeg_o:-flush_packets 1"});

    // A bare name means ffmpeg was found in none of our folders: an empty location would stop
    // yt-dlp from finding the one on PATH, so say nothing.
    const std::filesystem::path ffmpeg = resolve_binary_path("ffmpeg");
    if (const std::filesystem::path dir = ffmpeg.parent_path(); !dir.empty()) {
        args.insert(args.end(), {"--ffmpeg-location", sanitize_utf8(dir.native())});
    }

    args.insert(args.end(), {"--", request.url});
    return args;
}

std::string mask_proxy_credentials(std::string_view proxy) {
    const size_t scheme_end = proxy.find("://");
    const size_t authority = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    const size_t authority_end = std::min(proxy.find_first_of("/?#", authority), proxy.size());
    const size_t at = proxy.substr(0, authority_end).rfind('@');
    if (at == std::string_view::npos || at < authority) {
        return std::string(proxy);
    }
    const std::string_view userinfo = proxy.substr(authority, at - authority);
    const std::string_view masked =
        userinfo.find(':') == std::string_view::npos ? "***" : "***:***";
    return fmt::format("{}{}{}", proxy.substr(0, authority), masked, proxy.substr(at));
}

std::string describe_ytdlp_args(const std::vector<std::string>& args, std::string_view proxy) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        const bool secret = !proxy.empty() && i > 0 && args[i - 1] == "--proxy" && args[i] == proxy;
        text += secret ? mask_proxy_credentials(args[i]) : args[i];
    }
    return text;
}

}  // namespace vantrel
