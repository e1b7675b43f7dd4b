#pragma once

#include <functional>

namespace vantrel::shell {

// Runs `task` on the main loop's thread: at once when called from the main loop itself, else on
// its next turn. Never on the calling thread when that is another one.
void run_on_main(std::function<void()> task);

}  // namespace vantrel::shell
