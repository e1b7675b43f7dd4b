#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// Reads a child's output pipe line by line. A line ends at "\n" or at "\r" ("\r\n" is one
// break): on a pipe yt-dlp rewrites its progress with "\r" and ffmpeg ends its status lines with
// it, so both must count for live progress. An empty piece before a "\r" carries nothing and is
// skipped; an empty line ended by "\n" is kept. Invalid UTF-8 becomes U+FFFD and reading goes
// on, so a stray byte never stops the pipe from being drained. A line longer than
// kMaxLineBytes is cut there (before a whole character) and the rest of it, up to its break, is
// dropped: a child that writes without line breaks must not cost unbounded memory.
class LineReader {
  public:
    // Far above any real yt-dlp or ffmpeg line.
    static constexpr size_t kMaxLineBytes = size_t{1} << 20;

    explicit LineReader(UniqueFd fd) : fd_(std::move(fd)) {}

    // The next line without its break, or nullopt at the end of the stream or on a read error.
    // A last line without a break is still given.
    std::optional<std::string> next();

  private:
    bool fill();

    UniqueFd fd_;
    std::array<char, 8192> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
    bool skip_lf_ = false;  // the previous line ended in "\r": a "\n" right after belongs to it
    bool blank_before_cr_ = false;  // and that line was empty
    bool eof_ = false;
    bool discarding_ = false;  // the current line was cut: its rest is skipped
};

}  // namespace vantrel::platform
