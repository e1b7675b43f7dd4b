#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "models/download.hpp"
#include "util/regex.hpp"

namespace vantrel {

// Reads yt-dlp's (and, through it, ffmpeg's) output lines: progress and live rows, announced
// files and console levels. Compiled once per download; one thread at a time.
class DownloadLines {
  public:
    static Result<DownloadLines> compile();

    // The progress row of a "[download]  45.3% of ~ 120.50MiB at 2.10MiB/s ETA 00:40" line, else
    // the live row of an ffmpeg "size= ... time= ... bitrate= ..." line, else nothing.
    std::optional<DownloadProgress> progress_row(std::string_view id, std::string_view line) const;

    // The file a line announces: "[download|Merger|ExtractAudio] Destination: <path>", or the
    // merged file of '[Merger] Merging formats into "<path>"' (the intermediate files it names
    // earlier are deleted by yt-dlp). Trimmed of white space.
    std::optional<std::string> destination(std::string_view line) const;

    // The format ids of "[info] <id>: Downloading 1 format(s): 137+140": the ids joined by "+"
    // are downloaded into intermediate files "<name>.f137.mp4" and "<name>.f140.m4a" and then
    // merged. Empty for a line that selects formats without a merge.
    std::optional<std::vector<std::string>> selected_formats(std::string_view line) const;

  private:
    DownloadLines(Regex progress, Regex live, Regex destination, Regex merger, Regex formats)
        : progress_(std::move(progress)),
          live_(std::move(live)),
          destination_(std::move(destination)),
          merger_(std::move(merger)),
          formats_(std::move(formats)) {}

    Regex progress_;
    Regex live_;
    Regex destination_;
    Regex merger_;
    Regex formats_;
};

// "error", "warn", "accent" or "info" for a console line.
std::string_view console_level(std::string_view line);

// The last component of a path after "/" or "\" (trailing separators ignored), or nothing for a
// root or a path ending in "..".
std::optional<std::string> file_name_of(std::string_view path);

}  // namespace vantrel
