#pragma once

#include <optional>
#include <string>
#include <string_view>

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

  private:
    DownloadLines(Regex progress, Regex live, Regex destination, Regex merger)
        : progress_(std::move(progress)),
          live_(std::move(live)),
          destination_(std::move(destination)),
          merger_(std::move(merger)) {}

    Regex progress_;
    Regex live_;
    Regex destination_;
    Regex merger_;
};

// "error", "warn", "accent" or "info" for a console line.
std::string_view console_level(std::string_view line);

// The last component of a path after "/" or "\" (trailing separators ignored), or nothing for a
// root or a path ending in "..".
std::optional<std::string> file_name_of(std::string_view path);

}  // namespace vantrel
