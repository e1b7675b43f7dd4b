/*
 * Formats a count of seconds as zero-padded clock text, adding an hours field only from one hour
 * on.
 */
#include "util/duration_text.hpp"

#include <fmt/format.h>

namespace vantrel {

std::string format_seconds(uint64_t seconds) {
    const uint64_t hours = seconds / 3600;
    const uint64_t minutes = seconds % 3600 / 60;
    const uint64_t rest = seconds % 60;
    // 3725 gives "01:02:05"; 59 gives "00:59".
    if (seconds >= 3600) {
        return fmt::format("{:02}:{:02}:{:02}", hours, minutes, rest);
    }
    return fmt::format("{:02}:{:02}", minutes, rest);
}

}  // namespace vantrel
