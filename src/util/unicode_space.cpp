/*
 * Tests code points against the Unicode White_Space set and trims that set from both ends of a
 * view, decoding one character at a time from each end.
 */
#include "util/unicode_space.hpp"

#include "util/utf8.hpp"

namespace vantrel {

bool is_unicode_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    while (!text.empty()) {
        const Utf8Char first = decode_utf8_at(text, 0);
        // An invalid byte decodes as U+FFFD, which is not space, so trimming stops there.
        if (!is_unicode_space(first.code_point)) {
            break;
        }
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        size_t start = text.size() - 1;
        // This steps back to the lead byte of the last character; e.g. a trailing U+3000 (E3 80
        // 80) moves start back two bytes.
        while (start > 0 && is_utf8_continuation(text[start])) {
            --start;
        }
        if (!is_unicode_space(decode_utf8_at(text, start).code_point)) {
            break;
        }
        text.remove_suffix(text.size() - start);
    }
    return text;
}

}  // namespace vantrel
