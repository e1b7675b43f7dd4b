#pragma once

// Lower-casing text people write (Kick channel names, file extensions, the system's name) the
// way Unicode does. towlower alone maps one character to one, so "İ" and a final sigma come out
// wrong, and it follows the process locale; this takes the case tables from glibc's C.UTF-8
// locale and adds the two special cases. ICU would do all of it, at the price of a large
// library for a handful of calls. Protocol words use ascii_case.hpp instead.

#include <string>
#include <string_view>

namespace vantrel {

// Unicode lower-casing of UTF-8 text, with the full mappings: "İ" (U+0130) becomes "i" and a
// combining dot above, and a capital sigma at the end of a word becomes the final form "ς".
// Bytes that are not UTF-8 are kept as they are.
std::string to_lower_unicode(std::string_view text);

}  // namespace vantrel
