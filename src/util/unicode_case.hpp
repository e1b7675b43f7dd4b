#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// Unicode lower-casing of UTF-8 text, with the full mappings: "İ" (U+0130) becomes "i" and a
// combining dot above, and a capital sigma at the end of a word becomes the final form "ς".
// Bytes that are not UTF-8 are kept as they are.
std::string to_lower_unicode(std::string_view text);

}  // namespace vantrel
