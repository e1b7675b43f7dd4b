#include "util/json_depth.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
    struct Case {
        std::string text;
        size_t max_depth;
        bool within;
    };
    const Case cases[] = {
        {"1", 0, true},
        {"[]", 0, false},
        {R"({"a":[1,{"b":[]}]})", 4, true},
        {R"({"a":[1,{"b":[]}]})", 3, false},
        {R"([[],[],[]])", 2, true},  // siblings do not add up
        {R"(["[[[", "{{"])", 1, true},
        // an escaped quote does not end the string, an escaped backslash does not escape it
        {R"(["\"[[", "\\", []])", 1, false},
        {R"(["\"[[", "\\", []])", 2, true},
        {"]]]]][[", 2, true},  // not JSON: only the depth is judged
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_nesting_within(c.text, c.max_depth), c.within)
            << c.text << " within " << c.max_depth;
    }
}

}  // namespace
}  // namespace vantrel
