#include "util/utf8.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(Utf8, ValidatesAndReplacesInvalidBytes) {
    struct Case {
        std::string input;
        bool valid;
        std::string sanitized;
    };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"İndirme ✓ 🎬", true, "İndirme ✓ 🎬"},
        {"a\xFF"
         "b",
         false,
         "a\xEF\xBF\xBD"
         "b"},
        {"trunc\xC3", false, "trunc\xEF\xBF\xBD"},
        // A UTF-16 surrogate is not UTF-8: each byte is its own maximal invalid subpart.
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.input), c.valid) << c.input;
        EXPECT_EQ(sanitize_utf8(c.input), c.sanitized) << c.input;
    }
}

// The one decoder behind validation, trimming and lower-casing: code points of every length,
// and the bytes an invalid start takes.
TEST(Utf8, DecodesOneCharacterAtATime) {
    struct Case {
        std::string text;
        char32_t code_point;
        size_t length;
        bool valid;
    };
    const Case cases[] = {
        {"a", U'a', 1, true},
        {"\xC4\xB0x", U'\u0130', 2, true},
        {"\xE3\x80\x80", U'\u3000', 3, true},
        {"\xF0\x9F\x8E\xAC", U'\U0001F3AC', 4, true},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
        {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // above U+10FFFF
        {"\xE2\x82", 0xFFFD, 2, false},          // cut short
        {"\xE2\x82"
         "A",
         0xFFFD, 2, false},
        {"\x80", 0xFFFD, 1, false},
    };
    for (const auto& c : cases) {
        const Utf8Char decoded = decode_utf8_at(c.text, 0);
        EXPECT_EQ(decoded.code_point, c.code_point) << c.text;
        EXPECT_EQ(decoded.length, c.length) << c.text;
        EXPECT_EQ(decoded.valid, c.valid) << c.text;
    }
}

}  // namespace
}  // namespace vantrel
