#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace vantrel::testing {

// Checks `condition` until it holds; false when it still does not after `limit`. Tests wait for
// what they expect this way, never for a fixed time: a generous limit costs nothing when the
// condition comes true early, and a loaded machine only makes the wait longer. The pause
// between checks starts short and grows to 50 ms, so quick conditions are seen at once and
// costly checks (a WebDriver round trip, a walk of /proc) do not load the machine.
template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    auto pause = std::chrono::milliseconds(2);
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace vantrel::testing
