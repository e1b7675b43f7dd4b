#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel {

// Whether no array or object in the JSON text `text` opens deeper than `max_depth` levels (the
// outermost value is level 1). Brackets inside strings do not count. The text need not be valid
// JSON: this only bounds the nesting before a full parse.
bool json_nesting_within(std::string_view text, size_t max_depth);

}  // namespace vantrel
