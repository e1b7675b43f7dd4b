#pragma once

#include <string>
#include <string_view>

namespace vantrel {

bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid byte sequence with U+FFFD (one per maximal invalid subpart).
std::string sanitize_utf8(std::string_view bytes);

}  // namespace vantrel
