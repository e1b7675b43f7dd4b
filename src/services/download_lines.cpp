#include "services/download_lines.hpp"

#include <charconv>

#include <fmt/format.h>

#include "util/unicode_space.hpp"

namespace vantrel {

namespace {

// A match as Regex::search gives it: [0] the whole match, then each group by its number.
using Groups = std::vector<std::string_view>;

// A line that gives a progress row: its pattern, and the row a match makes.
struct RowLine {
    std::string_view pattern;
    DownloadProgress (*row)(std::string_view id, const Groups& groups, bool live);
};

// A line that announces a file: its pattern, the kind of file, and the path a match names.
struct FileLine {
    std::string_view pattern;
    AnnouncedFile::Kind kind;
    // Nothing when the line names no file after all: it then announces nothing, and no later
    // entry is tried.
    std::optional<std::string> (*path)(const Groups& groups);
    // When set, a line that does not end so is not tried: a pattern that begins with ".+" would
    // otherwise run over every progress line.
    std::string_view ends_with = {};
};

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

DownloadProgress download_row(std::string_view id, const Groups& g, bool /*live*/) {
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

// A live recording's row; for any other download that ffmpeg writes (a clip), the same figures
// as an ordinary progress row without a percentage.
DownloadProgress ffmpeg_row(std::string_view id, const Groups& g, bool live) {
    if (!live) {
        return DownloadProgress{
            std::string(id),
            0.0F,
            std::string(g[3]),
            std::string(g[1]),
            std::string(g[1]),
            std::string(g[2]),
            std::string(kStatusDownloading),
            std::nullopt,
        };
    }
    return DownloadProgress{
        std::string(id),          -1.0F,
        std::string(g[3]),        std::string(g[1]),
        std::string(g[1]),        std::string(g[2]),
        std::string(kStatusLive), "🔴 CANLI YAYIN KAYDEDİLİYOR",
    };
}

std::optional<std::string> first_group(const Groups& g) {
    return std::string(trim_unicode_space(g[1]));
}

std::optional<std::string> no_path(const Groups&) {
    return std::string();
}

std::optional<std::string> file_found_there(const Groups& g) {
    // yt-dlp's wording when the name cannot be printed in the console's encoding.
    if (g[1] == "The file") {
        return std::nullopt;
    }
    return first_group(g);
}

std::optional<std::string> converted_thumbnail(const Groups& g) {
    return with_extension(trim_unicode_space(g[1]), g[2]);
}

// The lines that give a progress row, tried in this order; the first that matches gives it.
constexpr RowLine kRowLines[] = {
    // "[download]  45.3% of ~ 120.50MiB at 2.10MiB/s ETA 00:40"
    {R"(\[download\]\s+(\d+(?:\.\d+)?)%\s+of\s+~?\s*(\S+)\s+at\s+(\S+)\s+ETA\s+(\S+))",
     download_row},
    // ffmpeg's "size=    2048kB time=00:01:05.00 bitrate= 838.9kbits/s".
    {R"(size=\s*(\S+)\s+time=(\S+)\s+bitrate=\s*(\S+))", ffmpeg_row},
};

// The lines that announce a file, tried in this order; the first that matches decides.
constexpr FileLine kFileLines[] = {
    // "[download|Merger|ExtractAudio] Destination: <path>"
    {R"(\[(?:download|Merger|ExtractAudio)\]\s+Destination:\s+(.+))",
     AnnouncedFile::Kind::Destination, first_group},
    // '[Merger] Merging formats into "<path>"': the merged file (the intermediate files it was
    // made of are deleted by yt-dlp).
    {R"re(\[Merger\]\s+Merging formats into\s+"(.+)")re", AnnouncedFile::Kind::Destination,
     first_group},
    // "[download] <path> has already been downloaded"
    {R"(^\[download\] (.+) has already been downloaded$)", AnnouncedFile::Kind::AlreadyThere,
     file_found_there, " has already been downloaded"},
    // "[info] Writing video thumbnail 0 to: <path>", "[info] Writing video subtitles to: <path>".
    {R"(^\[info\] Writing \S+ (?:thumbnail \S+|subtitles) to: (.+))", AnnouncedFile::Kind::SideFile,
     first_group},
    // '[ThumbnailsConvertor] Converting thumbnail "<path>" to png', and its renaming of a
    // thumbnail with the wrong extension ('Correcting thumbnail "<path>" extension to webp'):
    // either writes the path with the new extension.
    {R"re(^\[ThumbnailsConvertor\] \S+ thumbnail "(.+)" (?:extension )?to (\w+)$)re",
     AnnouncedFile::Kind::SideFile, converted_thumbnail},
    // "[download] Downloading item 2 of 5" (or "video 2 of 5"): the next playlist item.
    {R"(^\[download\] Downloading (?:item|video) \d+ of \d+)", AnnouncedFile::Kind::NextItem,
     no_path},
};

template <typename Line, size_t N>
Result<std::vector<Regex>> compile_all(const Line (&table)[N]) {
    std::vector<Regex> compiled;
    compiled.reserve(N);
    for (const Line& line : table) {
        auto regex = Regex::compile(line.pattern);
        if (!regex) {
            return fail(regex.error());
        }
        compiled.push_back(std::move(*regex));
    }
    return compiled;
}

}  // namespace

Result<DownloadLines> DownloadLines::compile() {
    auto rows = compile_all(kRowLines);
    if (!rows) {
        return fail(rows.error());
    }
    auto files = compile_all(kFileLines);
    if (!files) {
        return fail(files.error());
    }
    return DownloadLines(std::move(*rows), std::move(*files));
}

std::optional<DownloadProgress> DownloadLines::progress_row(std::string_view id,
                                                            std::string_view line,
                                                            bool live) const {
    for (size_t i = 0; i < std::size(kRowLines); ++i) {
        if (auto m = rows_[i].search(line)) {
            return kRowLines[i].row(id, *m, live);
        }
    }
    return std::nullopt;
}

std::optional<AnnouncedFile> DownloadLines::announced_file(std::string_view line) const {
    for (size_t i = 0; i < std::size(kFileLines); ++i) {
        const FileLine& entry = kFileLines[i];
        if (!line.ends_with(entry.ends_with)) {
            continue;
        }
        if (auto m = files_[i].search(line)) {
            auto path = entry.path(*m);
            if (!path) {
                return std::nullopt;
            }
            return AnnouncedFile{entry.kind, std::move(*path)};
        }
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
