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
constexpr std::string_view kFormatsPattern = R"(^\[info\] .*: Downloading \d+ format\(s\): (\S+))";

float read_percent(std::string_view text) {
    float value = 0.0F;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0.0F;
}

}  // namespace

Result<DownloadLines> DownloadLines::compile() {
    auto progress = Regex::compile(kProgressPattern);
    auto live = Regex::compile(kLivePattern);
    auto destination = Regex::compile(kDestinationPattern);
    auto merger = Regex::compile(kMergerPattern);
    auto formats = Regex::compile(kFormatsPattern);
    for (const auto* r : {&progress, &live, &destination, &merger, &formats}) {
        if (!*r) {
            return fail(r->error());
        }
    }
    return DownloadLines(std::move(*progress), std::move(*live), std::move(*destination),
                         std::move(*merger), std::move(*formats));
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

std::optional<std::string> DownloadLines::destination(std::string_view line) const {
    if (auto m = destination_.search(line)) {
        return std::string(trim_unicode_space((*m)[1]));
    }
    if (auto m = merger_.search(line)) {
        return std::string(trim_unicode_space((*m)[1]));
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> DownloadLines::selected_formats(
    std::string_view line) const {
    auto m = formats_.search(line);
    if (!m) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    std::string_view list = (*m)[1];
    if (list.find('+') == std::string_view::npos) {
        return ids;
    }
    while (!list.empty()) {
        const size_t plus = list.find('+');
        const std::string_view id = list.substr(0, plus);
        if (!id.empty()) {
            ids.emplace_back(id);
        }
        list = plus == std::string_view::npos ? std::string_view() : list.substr(plus + 1);
    }
    return ids;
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
