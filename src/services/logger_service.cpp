#include "services/logger_service.hpp"

#include <filesystem>

#include "platform/fd_io.hpp"
#include "platform/regular_file.hpp"
#include "services/paths.hpp"
#include "util/ascii_case.hpp"
#include "util/local_time.hpp"
#include "util/utf8.hpp"

namespace vantrel {

std::mutex LOG_LOCK;

namespace fs = std::filesystem;

namespace {

void rotate_if_full(const fs::path& log_path) {
    std::error_code ec;
    const auto size = fs::file_size(log_path, ec);
    if (ec || size < kLogRotateBytes) {
        return;
    }
    const fs::path one = log_path.string() + ".1";
    const fs::path two = log_path.string() + ".2";
    if (fs::exists(two, ec)) {
        fs::remove(two, ec);
    }
    if (fs::exists(one, ec)) {
        fs::rename(one, two, ec);
    }
    fs::rename(log_path, one, ec);
}

}  // namespace

std::string log_quote(std::string_view text) {
    return utf8_prefix(text, kLogQuoteBytes);
}

void log(std::string_view level, std::string_view category, std::string_view message) {
    std::lock_guard lock(LOG_LOCK);
    (void)ensure_dirs();
    auto path = get_log_path();
    if (!path) {
        return;
    }
    rotate_if_full(*path);

    // Callers pass outside text (ids, addresses, file names): a line feed or another control
    // character in it must not start a line of its own or rewrite one on a terminal, and a
    // byte that is not UTF-8 would make the whole file unreadable for the report's tail.
    const auto clean = [](std::string_view text) {
        return escape_control_characters(sanitize_utf8(text));
    };
    std::string line = "[" + local_time_text("%Y-%m-%d %H:%M:%S", true) + "] [" +
                       clean(ascii_upper(level)) + "] [" + clean(category) + "] " + clean(message) +
                       "\n";
    // One write(2) per line on an O_APPEND descriptor keeps lines whole. Only a regular file
    // is appended to: a pipe or a device there would block or swallow every line.
    auto fd = platform::open_regular_for_append(*path);
    if (!fd) {
        return;
    }
    (void)platform::write_all(*fd, line);  // a line that cannot be written is dropped
}

std::vector<std::string> get_recent_logs(size_t count) {
    std::lock_guard lock(LOG_LOCK);
    auto path = get_log_path();
    if (!path) {
        return {};
    }
    // The log rotates long before this; a larger file is not one this program wrote.
    auto read = platform::read_regular_file(*path, kLogRotateBytes * 4);
    if (!read) {
        return {};
    }
    const std::string& text = *read;
    if (!is_valid_utf8(text)) {
        return {};
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Only "\r\n" is a line end; a lone carriage return stays part of the line.
        if (ended && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.size() > count) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    }
    return lines;
}

}  // namespace vantrel
