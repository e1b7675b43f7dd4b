#pragma once

// Characters that do not show as themselves: text that holds them is not the text a reader
// sees. The tables follow the Unicode Character Database (15.1); std::iswcntrl and the like
// know only the process locale.

namespace vantrel {

// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069):
// they reorder the text that follows them, so "x/\u202Egnp.exe" reads as ending in "exe.png".
bool is_bidi_control(char32_t code_point);

// Whether `code_point` is a format character (general category Cf: zero-width spaces and
// joiners, the byte order mark, the soft hyphen, the bidirectional controls, the tag characters
// and the rest), drawn as nothing or as a change to its neighbours.
bool is_format_character(char32_t code_point);

// The Hangul fillers (U+115F, U+1160, U+3164, U+FFA0): letters by category, but drawn as
// blank space and ignored by text layout, so they pass for nothing at all.
bool is_hangul_filler(char32_t code_point);

}  // namespace vantrel
