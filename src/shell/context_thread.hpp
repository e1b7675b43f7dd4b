#pragma once

#include "context/app_context.hpp"

namespace vantrel::shell {

// A stack of a known size for the context's builder, whatever limit (ulimit -s) the main
// thread was started with; the fatal message on failure names the size.
inline constexpr size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr int kStartFailureExitCode = 101;

using ContextBuilder = Result<context::AppContext> (*)();

// Builds the application context on a thread of its own with an 8 MiB stack and waits for
// it. Ends the process with code 101 when the thread cannot be created or the build fails.
context::AppContext build_context_on_own_thread(ContextBuilder build = &context::build_app_context);

}  // namespace vantrel::shell
