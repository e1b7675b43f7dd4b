#pragma once

// Local time as text, for log lines and the names of set-aside files. std::chrono::zoned_time
// with std::format would do it, but GCC 12's library has neither: until then, localtime_r and
// strftime.

#include <string>

namespace vantrel {

// The local time now, formatted with strftime; `with_millis` appends "." and three digits.
std::string local_time_text(const char* strftime_format, bool with_millis = false);

}  // namespace vantrel
