#pragma once

// Trimming Unicode white space (U+00A0, U+3000 and the others) from outside text: std::isspace
// knows only ASCII and the process locale.

#include <string_view>

namespace vantrel {

// Whether `code_point` has the Unicode White_Space property (line breaks included).
bool is_unicode_space(char32_t code_point);

// `text` (valid UTF-8) without leading and trailing Unicode white space.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vantrel
