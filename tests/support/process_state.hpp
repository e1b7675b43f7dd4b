#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vantrel::testing {

// Whether `pid` still runs: it exists and is not a zombie (a zombie still answers kill(), so
// its state in /proc is what tells).
bool process_running(pid_t pid);

// Waits until `pid` no longer runs; false when it still does after `limit`. A kill lands
// asynchronously, so tests give the process this moment to be gone.
bool wait_until_gone(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5));

// The running processes, other than this one, whose command line contains `needle` (such as
// the served address of a download), to show that nothing of a download is left.
std::vector<pid_t> processes_mentioning(const std::string& needle);

}  // namespace vantrel::testing
