#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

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

}  // namespace vantrel::platform
