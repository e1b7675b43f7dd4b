#pragma once

// Case changes of the ASCII letters alone, for protocol and file-format words (address schemes,
// hexadecimal digests, log levels). The C library's tolower/toupper follow the process locale
// (a Turkish locale has its own rules for "I") and take only unsigned char values; these do
// neither. Text that people write is lower-cased with to_lower_unicode (unicode_case.hpp).

#include <string>
#include <string_view>

namespace vantrel {

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// Whether `text` starts with `lower_prefix` (lower-case ASCII), ignoring the case of its letters.
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view lower_prefix);

}  // namespace vantrel
