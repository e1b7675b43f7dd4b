#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "models/download.hpp"
#include "util/regex.hpp"

namespace vantrel {

// A file, or the start of a playlist item, that one output line announces.
struct AnnouncedFile {
    enum class Kind {
        // "[download|Merger|ExtractAudio] Destination: <path>", or the merged file of
        // '[Merger] Merging formats into "<path>"' (the intermediate files it names earlier are
        // deleted by yt-dlp): the download's file from here on.
        Destination,
        // "[download] <path> has already been downloaded": the download's file, which it found
        // in the folder.
        AlreadyThere,
        // A thumbnail or subtitles written for the download, or a thumbnail's converted copy.
        SideFile,
        // "[download] Downloading item 2 of 5": the playlist's earlier items are finished.
        NextItem,
    };
    Kind kind;
    std::string path;  // trimmed of white space; empty for NextItem
};

// Reads yt-dlp's (and, through it, ffmpeg's) output lines: progress and live rows, announced
// files and console levels. The lines it knows are two tables in download_lines.cpp, one entry
// per kind of line: its pattern and what a match yields. Compiled once per download; one thread
// at a time.
class DownloadLines {
  public:
    static Result<DownloadLines> compile();

    // The progress row of a "[download]  45.3% of ~ 120.50MiB at 2.10MiB/s ETA 00:40" line, else
    // the row of an ffmpeg "size= ... time= ... bitrate= ..." line, else nothing. ffmpeg also
    // writes a clip (a section of a recorded video): its row is a live recording's only when
    // `live`, when yt-dlp has judged the stream live (kLiveStreamLine).
    std::optional<DownloadProgress> progress_row(std::string_view id, std::string_view line,
                                                 bool live) const;

    // The file or playlist item that a line announces, if any.
    std::optional<AnnouncedFile> announced_file(std::string_view line) const;

  private:
    DownloadLines(std::vector<Regex> rows, std::vector<Regex> files)
        : rows_(std::move(rows)), files_(std::move(files)) {}

    // The tables' patterns, compiled, each at its entry's index.
    std::vector<Regex> rows_;
    std::vector<Regex> files_;
};

// "error", "warn", "accent" or "info" for a console line.
std::string_view console_level(std::string_view line);

// The last component of a path after "/" or "\" (trailing separators ignored), or nothing for a
// root or a path ending in "..".
std::optional<std::string> file_name_of(std::string_view path);

}  // namespace vantrel
