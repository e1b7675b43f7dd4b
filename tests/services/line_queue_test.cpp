/*
 * Tests LineQueue's bounded hand-off. The first constructor argument is how many lines fit before
 * push blocks. The second is how many producers must call producer_done before pop_for reports
 * Closed.
 */
#include "services/line_queue.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "support/eventually.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TEST(LineQueue, FullQueueHoldsTheReaderBackAndLosesNothing) {
    LineQueue queue(4, 1);
    std::atomic<int> pushed{0};
    std::thread reader([&] {
        for (int i = 0; i < 100; ++i) {
            queue.push(std::to_string(i));
            ++pushed;
        }
        queue.producer_done();
    });
    ASSERT_TRUE(testing::eventually([&] { return pushed.load() >= 4; }));
    std::this_thread::sleep_for(50ms);  // time for a fifth push, which must not come
    EXPECT_EQ(pushed.load(), 4);        // back-pressure: the fifth line waits

    std::string line;
    for (int i = 0; i < 100; ++i) {
        // Lines come out in push order, including those pushed after the blocked reader was let
        // go.
        ASSERT_EQ(queue.pop_for(line, 5s), LineQueue::Pop::Line);
        EXPECT_EQ(line, std::to_string(i));
    }
    EXPECT_EQ(queue.pop_for(line, 5s), LineQueue::Pop::Closed);
    reader.join();
}

TEST(LineQueue, TimeoutWhileOpenAndDropsOnceTheDriverHasGone) {
    LineQueue queue(2, 2);
    std::string line;
    EXPECT_EQ(queue.pop_for(line, 10ms), LineQueue::Pop::Timeout);
    queue.push("a");
    queue.push("b");
    std::thread blocked([&] { queue.push("c"); });  // full: waits until the driver leaves
    // Closing the receiving side unblocks the waiting push and makes later pushes drop their line.
    queue.close_receiver();
    blocked.join();
    for (int i = 0; i < 10; ++i) {
        queue.push("dropped");  // never blocks again
    }
    queue.producer_done();
    EXPECT_EQ(queue.pop_for(line, 10ms), LineQueue::Pop::Timeout);  // one producer still open
    queue.producer_done();
    EXPECT_EQ(queue.pop_for(line, 10ms), LineQueue::Pop::Closed);
}

}  // namespace
}  // namespace vantrel
