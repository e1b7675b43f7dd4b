#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "error.hpp"
#include "events.hpp"
#include "models/config.hpp"
#include "models/download.hpp"
#include "platform/child_process.hpp"
#include "services/announced_files.hpp"
#include "services/consumed_files.hpp"
#include "services/download_cleanup.hpp"
#include "services/download_lines.hpp"
#include "services/download_registry_entry.hpp"
#include "services/line_queue.hpp"
#include "state.hpp"

// The steps of one download, as execute_download takes them: start_download starts yt-dlp,
// pump_lines turns its output into events until the output ends or a cancellation is noticed,
// and finish_download (download_finish.hpp) ends it.

namespace vantrel {

// What the steps of one download share. Its members are destroyed in the reverse of their order,
// which is the order a driver that leaves early needs: the readers are released first, then
// yt-dlp's tree (unless seen to end) is killed, and the registry entry goes last.
struct DownloadRun {
    using Clock = std::chrono::steady_clock;

    EventEmitter& events;
    const DownloadRequest& request;
    RegistryEntry entry;
    std::string output_dir;
    // The folder as it was before yt-dlp started (nothing when it could not be listed).
    std::optional<FolderSnapshot> before;
    platform::ChildProcess child;
    DownloadLines lines;
    // yt-dlp's two outputs, line by line, from a reader thread each.
    std::shared_ptr<LineQueue> queue;
    AnnouncedFiles announced;
    ConsumedFiles consumed;
    // When the driver first saw the download cancelled.
    std::optional<Clock::time_point> cancel_seen;

    // However the driver leaves, the readers must not stay blocked on a full queue.
    ~DownloadRun() { queue->close_receiver(); }
};

// Where pump_lines stopped.
enum class PumpEnd {
    // Both outputs have ended: yt-dlp has ended, or closed them (the download may have been
    // cancelled meanwhile).
    OutputEnded,
    // A line came after a cancellation: the console stops there, the rest goes unread.
    CancelledAtLine,
};

// Checks the address, registers the download, starts yt-dlp into the chosen folder and its
// output readers. Refuses an unsafe address and a running id, and fails when yt-dlp cannot be
// started.
Result<std::unique_ptr<DownloadRun>> start_download(EventEmitter& events,
                                                    const DownloadRequest& request,
                                                    const AppConfig& config,
                                                    std::shared_ptr<ActiveProcesses> registry);

// Reads yt-dlp's output lines into "download-progress" and "download-log" events and notes the
// files they announce. A child that goes on neither ending nor writing after a cancellation is
// killed once the grace is over.
PumpEnd pump_lines(DownloadRun& run);

// Emits one "download-progress" row.
void emit_progress(EventEmitter& events, const DownloadProgress& progress);

}  // namespace vantrel
