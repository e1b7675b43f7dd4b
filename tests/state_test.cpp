#include "state.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "error.hpp"
#include "support/eventually.hpp"

namespace vantrel {
namespace {

// A save that is slow to return must not let a later update reach memory first: the file
// (here `written`) and the live settings end up holding the same update.
TEST(LiveConfig, SaveAndReplaceNeverInterleave) {
    LiveConfig live(AppConfig{});
    std::atomic<int> written = -1;
    std::atomic<bool> first_saved = false;
    const auto persist_as = [&](int id, std::chrono::milliseconds pause) {
        return [&, id, pause](const AppConfig&) -> Result<void> {
            written = id;
            first_saved = first_saved || id == 1;
            std::this_thread::sleep_for(pause);
            return {};
        };
    };
    AppConfig one;
    one.theme = "1";
    AppConfig two;
    two.theme = "2";
    // Joined however the test ends, so a failed wait below fails the test rather than the run.
    std::jthread slow(
        [&] { (void)live.save_and_replace(one, persist_as(1, std::chrono::milliseconds(200))); });
    ASSERT_TRUE(testing::eventually([&] { return first_saved.load(); }));
    ASSERT_TRUE(live.save_and_replace(two, persist_as(2, std::chrono::milliseconds(0))));
    slow.join();
    EXPECT_EQ(written, 2);
    EXPECT_EQ(live.read().theme, "2");
}

TEST(LiveConfig, FailedSaveLeavesTheLiveSettings) {
    AppConfig start;
    start.theme = "old";
    LiveConfig live(start);
    AppConfig next;
    next.theme = "new";
    auto saved = live.save_and_replace(
        next, [](const AppConfig&) -> Result<void> { return fail(AppError::io("disk full")); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(live.read().theme, "old");
}

}  // namespace
}  // namespace vantrel
