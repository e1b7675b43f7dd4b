/*
 * Answers three membership questions on single code points: two by direct comparisons, one by
 * binary search over an ascending table of inclusive ranges.
 */
#include "util/hidden_characters.hpp"

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

// Bounds are inclusive, and the search needs ascending, disjoint ranges.
struct Range {
    char32_t first;
    char32_t last;
};

// General category Cf, Unicode 15.1, ascending.
constexpr auto kFormatCharacters = std::to_array<Range>({
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
});

}  // namespace

bool is_bidi_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool is_format_character(char32_t c) {
    // lower_bound finds the first range whose last is not below c, and c lies in it only if its
    // first is not above c: 0x2065 lands on {0x2066, 0x206F} and is refused.
    const auto it = std::ranges::lower_bound(kFormatCharacters, c, {}, &Range::last);
    return it != kFormatCharacters.end() && it->first <= c;
}

bool is_hangul_filler(char32_t c) {
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

}  // namespace vantrel
