/*
 * Formats the current wall-clock time in the local zone with localtime_r and strftime, and can add
 * milliseconds taken from the same clock reading.
 */
#include "util/local_time.hpp"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace vantrel {

std::string local_time_text(const char* strftime_format, bool with_millis) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // localtime_r fills this caller's own struct, not a shared static one, so threads calling at
    // once do not overwrite each other.
    localtime_r(&seconds, &local);
    char buffer[64];
    // strftime returns 0 when the result would not fit in 64 bytes, and the text is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, strftime_format, &local);
    std::string text(buffer, n);
    if (with_millis) {
        // The milliseconds come from the same `now` as the seconds; e.g. 1700000000123 ms since
        // the epoch gives ".123".
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
        text += fmt::format(".{:03}", millis.count());
    }
    return text;
}

}  // namespace vantrel
