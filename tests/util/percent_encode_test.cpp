/*
 * Checks that percent_encode_path_segment keeps unreserved characters and encodes everything that
 * could leave one path segment.
 */
#include "util/percent_encode.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(PercentEncode, KeepsTextToOnePathSegment) {
    struct Case {
        std::string input;
        std::string encoded;
    };
    // A lone "." or ".." is fully encoded so it cannot act as a dot segment, while "..." passes
    // through unchanged; non-ASCII text is encoded byte by byte.
    const Case cases[] = {
        {"xqc_01-a.b~", "xqc_01-a.b~"},
        {"../admin?x=1#f", "..%2Fadmin%3Fx%3D1%23f"},
        {"a b%", "a%20b%25"},
        {"ç", "%C3%A7"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"...", "..."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_encode_path_segment(c.input), c.encoded) << c.input;
    }
}

}  // namespace
}  // namespace vantrel
