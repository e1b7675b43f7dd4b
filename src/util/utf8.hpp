#pragma once

// UTF-8 checks and repairs for bytes from outside (tool output, files, answers), with the one
// decoder the other text helpers step through. The standard library has no UTF-8 decoder left
// (std::codecvt_utf8 is deprecated), and mbrtowc follows the process locale.

#include <string>
#include <string_view>

namespace vantrel {

// One step through UTF-8 text: the character that starts at a position, or, where the bytes
// there are not UTF-8, the maximal invalid subpart that a decoder replaces with one U+FFFD.
struct Utf8Char {
    char32_t code_point = 0;  // U+FFFD when `valid` is false
    size_t length = 0;        // bytes taken; at least 1
    bool valid = false;
};

// The character at `at` (< text.size()). Strict: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short.
Utf8Char decode_utf8_at(std::string_view text, size_t at);

// Whether `byte` continues a character rather than starting one: for stepping back to the start
// of a character.
inline bool is_utf8_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid byte sequence with U+FFFD (one per maximal invalid subpart).
std::string sanitize_utf8(std::string_view bytes);

// Whether the text holds a control character: C0 (U+0000 to U+001F), DEL, or C1 (U+0080 to
// U+009F, as UTF-8). Such a character in outside text can break a log line in two.
bool has_control_character(std::string_view text);

// The text with each control character written as "\n", "\r", "\t" or "\xNN" / "\u00NN",
// and each line or paragraph separator and bidirectional control as "\uNNNN", so that it can be
// quoted on one line that reads as it is stored.
std::string escape_control_characters(std::string_view text);

// At most `max_bytes` bytes of valid UTF-8 text, cut before a character that would not fit
// whole, followed by "…" when anything was cut.
std::string utf8_prefix(std::string_view text, size_t max_bytes);

}  // namespace vantrel
