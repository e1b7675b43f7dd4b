#include "util/unicode_space.hpp"

#include <cstdint>

namespace vantrel {

namespace {

bool is_continuation(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// Decodes the character that starts at `i` of valid UTF-8; `length` receives its byte count.
char32_t decode_at(std::string_view s, size_t i, size_t& length) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    length = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (i + length > s.size()) {
        length = 1;
        return 0xFFFD;
    }
    char32_t cp = length == 1 ? b0 : b0 & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    }
    return cp;
}

}  // namespace

bool is_unicode_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    size_t length = 0;
    while (!text.empty() && is_unicode_space(decode_at(text, 0, length))) {
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && is_continuation(text[start])) {
            --start;
        }
        if (!is_unicode_space(decode_at(text, start, length))) {
            break;
        }
        text.remove_suffix(text.size() - start);
    }
    return text;
}

}  // namespace vantrel
