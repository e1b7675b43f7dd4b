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

}  // namespace
}  // namespace vantrel
