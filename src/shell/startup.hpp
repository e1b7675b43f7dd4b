#pragma once

namespace vantrel {

// The whole process: loads the settings, creates the shared state, logs the start, builds the
// application context and the shell, and runs the window's event loop. Never returns.
[[noreturn]] void run();

}  // namespace vantrel
