#include "platform/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "util/utf8.hpp"

namespace vantrel::platform {

bool LineReader::fill() {
    if (eof_ || !fd_.valid()) {
        return false;
    }
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer_.data(), buffer_.size());
        if (n > 0) {
            begin_ = 0;
            end_ = static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        eof_ = true;
        fd_.reset();
        return false;
    }
}

std::optional<std::string> LineReader::next() {
    std::string line;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (!line.empty()) {
                return sanitize_utf8(line);
            }
            return std::nullopt;
        }
        if (skip_lf_) {
            skip_lf_ = false;
            const bool blank = std::exchange(blank_before_cr_, false);
            if (buffer_[begin_] == '\n') {
                ++begin_;
                if (blank) {
                    return std::string();  // a blank "\r\n" line is a real line
                }
                continue;
            }
        }
        size_t i = begin_;
        while (i < end_ && buffer_[i] != '\n' && buffer_[i] != '\r') {
            ++i;
        }
        line.append(buffer_.data() + begin_, i - begin_);
        if (i == end_) {
            begin_ = end_;
            continue;
        }
        const char brk = buffer_[i];
        begin_ = i + 1;
        if (brk == '\r') {
            skip_lf_ = true;
            if (line.empty()) {
                blank_before_cr_ = true;
                continue;
            }
        }
        return sanitize_utf8(line);
    }
}

}  // namespace vantrel::platform
