#include <sys/types.h>

#include <vector>

#include "exit_sweep.hpp"
#include "platform/child_process.hpp"
#include "services/downloader_service.hpp"
#include "services/logger_service.hpp"

namespace vantrel {

void run_exit_sweep(AppState* state) {
    log("info", "APP", "Vantrel kapatılıyor, süreçler temizlendi");
    // Probes (the details of an address, a tool's version) answer nobody once the program
    // quits.
    platform::end_probes();
    if (state == nullptr) {
        return;
    }
    // Quitting stops the downloads as the stop button does, so a recording is kept; only the
    // trees of downloads that outlive the wait are ended below.
    (void)stop_downloads_for_exit(*state->active_processes, kExitStopLimit);
    std::vector<pid_t> pids;
    {
        std::lock_guard lock(state->active_processes->mutex);
        for (const auto& [id, process] : state->active_processes->entries) {
            if (process.pid) {
                pids.push_back(static_cast<pid_t>(*process.pid));
            }
        }
    }
    // The kills run after the lock is let go, so no driver waits on a walk of /proc. A download
    // whose driver sees yt-dlp exit in between has reaped it, and its pid could then name
    // another process: a known gap, as narrow as that moment and only at quit.
    for (pid_t pid : pids) {
        platform::kill_process_tree(pid);
    }
}

}  // namespace vantrel
