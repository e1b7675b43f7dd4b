#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// The fields of /proc/<pid>/stat that the process-tree kill and the tests read.
struct ProcessStat {
    char state = 0;  // 'R', 'S', 'T', 'Z' (a zombie: ended, not yet reaped) ...
    pid_t parent = 0;
    // Clock ticks from boot to the start: with the pid, it names one process even after the
    // pid has been given to another.
    uint64_t start_time = 0;
};

// Nothing when the process is gone (or the line cannot be read).
std::optional<ProcessStat> read_process_stat(pid_t pid);

// The same from an open /proc/<pid>/stat. A process reaped after the open makes the read fail
// (ESRCH): that is nothing too, never an exception, since the tree kill runs in destructors.
std::optional<ProcessStat> read_process_stat(const UniqueFd& stat_file);

}  // namespace vantrel::platform
