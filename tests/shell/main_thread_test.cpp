#include "shell/main_thread.hpp"

#include <atomic>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

namespace vantrel::shell {
namespace {

// Turns the main context until `done`, as the main loop would.
template <class Done>
void turn_until(Done done) {
    while (!done()) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

// Workers still answer after the main loop has ended (and before it starts): their tasks touch
// WebKit, so they must wait for the main thread rather than run on the worker.
TEST(RunOnMain, ATaskFromAnotherThreadWaitsForTheMainThreadWhileNoLoopRuns) {
    const std::thread::id main_id = std::this_thread::get_id();
    std::atomic<bool> ran = false;
    std::atomic<bool> on_main = false;
    std::thread([&] {
        run_on_main([&] {
            on_main = std::this_thread::get_id() == main_id;
            ran = true;
        });
    }).join();
    EXPECT_FALSE(ran) << "ran at once, on the posting thread";
    turn_until([&] { return ran.load(); });
    EXPECT_TRUE(on_main);
}

TEST(RunOnMain, ATaskFromTheMainLoopItselfRunsAtOnce) {
    bool outer_done = false;
    bool inner_ran_inside = false;
    std::thread([&] {
        run_on_main([&] {
            bool inner_ran = false;
            run_on_main([&] { inner_ran = true; });
            inner_ran_inside = inner_ran;
            outer_done = true;
        });
    }).join();
    turn_until([&] { return outer_done; });
    EXPECT_TRUE(inner_ran_inside);
}

}  // namespace
}  // namespace vantrel::shell
