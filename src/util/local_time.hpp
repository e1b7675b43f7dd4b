#pragma once

#include <string>

namespace vantrel {

// The local time now, formatted with strftime; `with_millis` appends "." and three digits.
std::string local_time_text(const char* strftime_format, bool with_millis = false);

}  // namespace vantrel
