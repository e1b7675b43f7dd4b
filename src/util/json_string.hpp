#pragma once

// Writing one JSON string straight into a text, for the payloads written by hand
// (models/download.cpp): a JSON value built for every output line of a download would allocate
// for every field, on the busiest path of the program.

#include <string>
#include <string_view>

namespace vantrel {

// Appends `text` as a quoted JSON string, written as compact_json_text writes strings (UTF-8 kept,
// control characters escaped, invalid bytes as U+FFFD), without building a JSON value first:
// the download events are written for every output line.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vantrel
