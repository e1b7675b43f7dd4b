#pragma once

#include <functional>

namespace vantrel::shell {

// Runs `task` on the main loop's thread: at once when called there, else on its next turn.
void run_on_main(std::function<void()> task);

}  // namespace vantrel::shell
