#pragma once

#include <string>
#include <string_view>

namespace vantrel {

bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid byte sequence with U+FFFD (one per maximal invalid subpart).
std::string sanitize_utf8(std::string_view bytes);

// Whether the text holds a control character: C0 (U+0000 to U+001F), DEL, or C1 (U+0080 to
// U+009F, as UTF-8). Such a character in outside text can break a log line in two.
bool has_control_character(std::string_view text);

// The text with each control character written as "\n", "\r", "\t" or "\xNN" / "\u00NN",
// so that it can be quoted on one line.
std::string escape_control_characters(std::string_view text);

// At most `max_bytes` bytes of valid UTF-8 text, cut before a character that would not fit
// whole, followed by "…" when anything was cut.
std::string utf8_prefix(std::string_view text, size_t max_bytes);

}  // namespace vantrel
