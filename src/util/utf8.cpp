/*
 * Decodes UTF-8 one character at a time under strict rules, and builds its checks, repairs and
 * escapes on that one decoder. decode_utf8_at gives either a valid character or the length of an
 * invalid stretch, and that length is at least 1, so every loop here advances by it and never
 * stalls. is_valid_utf8 stops at the first invalid stretch, sanitize_utf8 replaces each with
 * U+FFFD, and escape_control_characters quotes controls and copies other bytes as they are.
 */
#include "util/utf8.hpp"

#include <cstdint>

#include "util/hidden_characters.hpp"

namespace vantrel {

Utf8Char decode_utf8_at(std::string_view s, size_t i) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    size_t len = 0;
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;  // shorter forms are overlong
        if (b0 == 0xED)
            hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;  // overlong
        if (b0 == 0xF4)
            hi = 0x8F;  // above U+10FFFF
    } else {
        // Bytes 80 to BF are lone continuations, C0 and C1 could only start overlong forms, and F5
        // to FF start nothing within U+10FFFF, so each is one invalid byte.
        return {kReplacement, 1, false};
    }
    // The lead keeps its low 7 - len bits: 5 for two bytes, 4 for three, 3 for four.
    char32_t cp = b0 & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) {
            return {kReplacement, k, false};
        }
        const uint8_t b = byte(i + k);
        // Only the second byte has the narrowed range from the lead; later bytes are plain
        // continuations.
        const uint8_t min = k == 1 ? lo : 0x80;
        const uint8_t max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            // The length k counts the lead and the bytes accepted so far, so the offending byte
            // starts the next step; e.g. E2 28 gives length 1, and E2 82 28 gives length 2.
            return {kReplacement, k, false};
        }
        // E.g. E2 82 AC: 2, then (2<<6)|2 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, len, true};
}

bool is_valid_utf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Char next = decode_utf8_at(bytes, i);
        if (!next.valid) {
            return false;
        }
        i += next.length;
    }
    return true;
}

std::string sanitize_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Char next = decode_utf8_at(bytes, i);
        if (next.valid) {
            out.append(bytes.substr(i, next.length));
        } else {
            // One U+FFFD per invalid stretch, because the step takes the whole stretch.
            out += "\xEF\xBF\xBD";
        }
        i += next.length;
    }
    return out;
}

bool has_control_character(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        // C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F; other bytes at or above 0x80
        // do not count.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

std::string escape_control_characters(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte at or above 0x80 is decoded so that code points can be tested; an invalid
            // stretch falls to the copy below unchanged.
            const Utf8Char next = decode_utf8_at(text, i);
            const char32_t cp = next.code_point;
            // C1 controls; the line and paragraph separators, at which some viewers break a
            // line; the bidirectional controls, which reorder what follows on the line.
            if (next.valid && ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
                               is_bidi_control(cp))) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) {
                    out += kHex[(cp >> shift) & 0xF];
                }
            } else {
                out += text.substr(i, next.length);
            }
            // This skips the rest of the character, and the loop's ++i takes its last byte; length
            // is at least 1, so the sum never goes below the loop's own step.
            i += next.length - 1;
        }
    }
    return out;
}

std::string utf8_prefix(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) {
        return std::string(text);
    }
    size_t end = max_bytes;
    // Back up over continuation bytes to the start of the character that does not fit.
    while (end > 0 && is_utf8_continuation(text[end])) {
        --end;
    }
    // E.g. "aé€" (61 C3 A9 E2 82 AC) with max_bytes 4: text[4] is 82, so end backs up to 3, and
    // the result is "aé…".
    return std::string(text.substr(0, end)) + "…";
}

}  // namespace vantrel
