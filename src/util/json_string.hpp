#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Appends `text` as a quoted JSON string, written as compact_json_text writes strings (UTF-8 kept,
// control characters escaped, invalid bytes as U+FFFD), without building a JSON value first:
// the download events are written for every output line.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vantrel
