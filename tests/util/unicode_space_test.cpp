#include "util/unicode_space.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(UnicodeSpace, TrimsWhiteSpaceOfAnyWidthAtBothEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" \t\r\n\v\f x y \n", "x y"},
        {"\xC2\x85\xC2\xA0x\xE2\x80\x89\xE3\x80\x80", "x"},  // NEL, NBSP, thin space, ideographic
        {"\xE2\x80\xA8\xE2\x80\xA9", ""},                    // line and paragraph separators
        {"\xEF\xBB\xBFx\xE2\x80\x8B", "\xEF\xBB\xBFx\xE2\x80\x8B"},  // BOM, zero width: not space
        {"\xF0\x9F\x98\x80 ", "\xF0\x9F\x98\x80"},                   // four-byte character kept
        {"\xC3\xA9", "\xC3\xA9"},
        {"", ""},
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(trim_unicode_space(text), trimmed) << text;
    }
}

}  // namespace
}  // namespace vantrel
