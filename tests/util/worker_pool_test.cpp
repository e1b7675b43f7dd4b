#include "util/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

namespace vantrel {
namespace {

TEST(WorkerPool, RunsTasksConcurrentlyEvenWhenOneBlocks) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::latch started(1);
    std::promise<int> second;
    // Declared after what its tasks use, so it is destroyed (waiting for them) first.
    WorkerPool pool;
    pool.submit([&] {
        started.count_down();
        released.wait();
    });
    started.wait();
    // A second task must not wait for the blocked first one.
    pool.submit([&] { second.set_value(42); });
    EXPECT_EQ(second.get_future().get(), 42);
    release.set_value();
}

TEST(WorkerPool, DestructorWaitsForEveryTask) {
    std::atomic<int> done{0};
    {
        WorkerPool pool;
        for (int i = 0; i < 50; ++i) {
            pool.submit([&] { done.fetch_add(1); });
        }
    }
    EXPECT_EQ(done.load(), 50);
}

}  // namespace
}  // namespace vantrel
