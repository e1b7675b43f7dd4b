#include "platform/line_reader.hpp"

#include <utility>

#include "platform/fd_io.hpp"
#include "util/utf8.hpp"

namespace vantrel::platform {

bool LineReader::fill() {
    if (eof_ || !fd_.valid()) {
        return false;
    }
    // A read error ends the stream like its end does: the child's output is over either way.
    const auto n = read_some(fd_, buffer_);
    if (n && *n > 0) {
        begin_ = 0;
        end_ = *n;
        return true;
    }
    eof_ = true;
    fd_.reset();
    return false;
}

namespace {

// Valid text is handed over as it is; only invalid text is copied to be cleaned.
std::string clean(std::string line) {
    return is_valid_utf8(line) ? std::move(line) : sanitize_utf8(line);
}

// Drops a character that the cut split, so the cut line does not end in a replacement mark.
void drop_split_character(std::string& line) {
    size_t lead = line.size();
    while (lead > 0 && is_utf8_continuation(line[lead - 1])) {
        --lead;
    }
    if (lead == 0) {
        return;
    }
    const auto c = static_cast<unsigned char>(line[lead - 1]);
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (line.size() - (lead - 1) < length) {
        line.resize(lead - 1);
    }
}

}  // namespace

std::optional<std::string> LineReader::next() {
    std::string line;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (!line.empty()) {
                return clean(std::move(line));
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
        if (discarding_) {
            if (i == end_) {
                begin_ = end_;
                continue;
            }
            // This break ends the line that was cut; it gives no line of its own.
            discarding_ = false;
            skip_lf_ = buffer_[i] == '\r';
            begin_ = i + 1;
            continue;
        }
        const size_t room = kMaxLineBytes - line.size();
        if (i - begin_ > room) {
            line.append(buffer_.data() + begin_, room);
            begin_ += room;
            discarding_ = true;
            drop_split_character(line);
            return clean(std::move(line));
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
        return clean(std::move(line));
    }
}

}  // namespace vantrel::platform
