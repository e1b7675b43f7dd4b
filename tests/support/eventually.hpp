#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vantrel::testing {

// How much longer than usual the machine may take: VANTREL_TEST_PATIENCE, a factor of at least 1
// (1 when unset or unreadable). A sanitizer build or a crowded CI runner sets it, and the
// wait limits and ctest's time limits grow together (ctest gets it from the same setting).
inline double patience_factor() {
    const char* text = std::getenv("VANTREL_TEST_PATIENCE");
    if (text == nullptr) {
        return 1.0;
    }
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    return end != text && *end == '\0' && factor >= 1.0 && factor <= 100.0 ? factor : 1.0;
}

// `limit` scaled by patience_factor().
inline std::chrono::milliseconds patience(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(limit.count() * patience_factor()));
}

// The one limit a wait has unless it has a reason of its own. Generous, because it costs
// nothing when the condition comes true early: a wait that is right on a quiet machine must
// still be right with the machine's cores shared many times over (a failing run only ends
// later).
inline std::chrono::milliseconds patience() {
    return patience(std::chrono::minutes(2));
}

// Checks `condition` until it holds; false when it still does not after `limit`. Tests wait for
// what they expect this way, never for a fixed time: a generous limit costs nothing when the
// condition comes true early, and a loaded machine only makes the wait longer. The pause
// between checks starts short and grows to 50 ms, so quick conditions are seen at once and
// costly checks (a WebDriver round trip, a walk of /proc) do not load the machine.
template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds limit = patience()) {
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
