#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/eventually.hpp"

namespace vantrel::testing {

// Whether `pid` still runs: it exists and is not a zombie (a zombie still answers kill(), so
// its state in /proc is what tells).
bool process_running(pid_t pid);

// When `pid` started (clock ticks after boot), nothing when it is gone: with the pid, it names
// one process even after the pid has been given to another.
std::optional<uint64_t> start_time(pid_t pid);

// The short name of `pid` ("yt-dlp", "ffmpeg"), empty when it is gone: for failure messages.
std::string process_name(pid_t pid);

// Waits until `pid` no longer runs; false when it still does after `limit`. A kill lands
// asynchronously, so tests give the process this moment to be gone.
bool wait_until_gone(pid_t pid, std::chrono::milliseconds limit = patience());

// The running processes, other than this one, whose command line contains `needle` (such as
// the served address of a download), to show that nothing of a download is left.
std::vector<pid_t> processes_mentioning(const std::string& needle);

}  // namespace vantrel::testing
