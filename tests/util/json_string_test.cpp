/*
 * Checks that append_json_string produces the same quoted text as nlohmann's writer through
 * compact_json_text, and that an invalid byte becomes U+FFFD.
 */
#include "util/json_string.hpp"

#include <gtest/gtest.h>

#include "util/json_write.hpp"

namespace vantrel {
namespace {

TEST(JsonString, WritesStringsAsTheJsonWriterDoes) {
    const std::vector<std::string> cases = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "\b\f\n\r\t",
        std::string("\x01\x1f\x7f nul:") + std::string(1, '\0'),
        "Türkçe İndirme ✅ 🔴 —",
    };
    for (const std::string& s : cases) {
        std::string out;
        append_json_string(out, s);
        EXPECT_EQ(out, compact_json_text(nlohmann::ordered_json(s))) << s;
    }
    std::string out;
    append_json_string(out, "bad \xff byte");
    // The lone 0xFF byte is replaced by EF BF BD, the UTF-8 encoding of U+FFFD.
    EXPECT_EQ(out, "\"bad \xEF\xBF\xBD byte\"");
}

}  // namespace
}  // namespace vantrel
