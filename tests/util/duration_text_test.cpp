/*
 * Checks format_seconds: minutes and seconds below an hour, hours:minutes:seconds from 3600 on,
 * with the hours unbounded.
 */
#include "util/duration_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vantrel {
namespace {

TEST(FormatSeconds, SwitchesToHoursAtOneHour) {
    struct Case {
        uint64_t seconds;
        std::string text;
    };
    const Case cases[] = {
        {0, "00:00"},          {59, "00:59"},
        {75, "01:15"},         {3599, "59:59"},
        {3600, "01:00:00"},    {5400, "01:30:00"},
        {360000, "100:00:00"}, {std::numeric_limits<uint64_t>::max(), "5124095576030431:00:15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_seconds(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
}  // namespace vantrel
