#pragma once

// The two JSON text forms the program writes: pretty for the files people may open
// (settings, history), compact for the page. nlohmann's dump with its arguments spelled once,
// so that every writer replaces invalid UTF-8 rather than throwing.

#include <string>

#include <nlohmann/json.hpp>

namespace vantrel {

// Two-space indent, no final line feed, UTF-8 unescaped; invalid bytes become U+FFFD.
std::string pretty_json_text(const nlohmann::ordered_json& value);
// No whitespace at all, UTF-8 unescaped; invalid bytes become U+FFFD.
std::string compact_json_text(const nlohmann::ordered_json& value);

}  // namespace vantrel
