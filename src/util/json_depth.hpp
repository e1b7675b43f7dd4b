#pragma once

// A bound on how deep JSON text nests, checked before the text is parsed. nlohmann parses
// without recursion but writes a value back out with one call per level, and has no depth
// limit of its own: answers from outside (Kick, the update manifest) are refused when they nest
// deeper than their readers need, so a hostile one cannot exhaust the stack. It can go if the
// JSON library gains a depth limit.

#include <cstddef>
#include <string_view>

namespace vantrel {

// Whether no array or object in the JSON text `text` opens deeper than `max_depth` levels (the
// outermost value is level 1). Brackets inside strings do not count. The text need not be valid
// JSON: this only bounds the nesting before a full parse.
bool json_nesting_within(std::string_view text, size_t max_depth);

}  // namespace vantrel
