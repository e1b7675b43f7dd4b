#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "error.hpp"
#include "events.hpp"
#include "models/config.hpp"
#include "models/download.hpp"
#include "state.hpp"

namespace vantrel {

// Runs one download to its end: checks the address, starts yt-dlp, registers it under the
// request's id, turns its output into "download-progress" and "download-log" events and, after
// a success, records it in the history and emits "download-complete". Blocks until yt-dlp has
// ended. A cancelled download (see cancel_download) ends with AppError::cancelled().
Result<void> execute_download(EventEmitter& events, const DownloadRequest& request,
                              const AppConfig& config, std::shared_ptr<ActiveProcesses> registry);

// Marks the running download `id` as cancelled and interrupts its process group (SIGINT), so
// yt-dlp and ffmpeg finish the file they are writing; its driver kills the group if it has not
// ended 10 seconds later, and once yt-dlp has ended removes what the download wrote into its
// folder (a live recording's file is kept and put in the history, unless it is empty). Answers
// once the interrupt is sent; NotFound for an unknown id.
Result<void> cancel_download(ActiveProcesses& registry, std::string_view id);

// The quit's stop: stops every running download as cancel_download does, then waits, at most
// `limit`, until each download's driver has finished its end, so that a recording is kept,
// under its final name and in the history, before the process ends. False when some driver
// had not finished by then.
bool stop_downloads_for_exit(ActiveProcesses& registry, std::chrono::milliseconds limit);

// Emits one "download-log" console line.
void emit_log(EventEmitter& events, std::string_view id, std::string_view level,
              std::string_view text);

// "1023 B", "1 KB", "1.0 MB", "1.00 GB" (units of 1024).
std::string format_file_size(uint64_t bytes);

// How long a cancelled download may take to finish its file before its tree is killed.
inline constexpr std::chrono::seconds kCancelGrace{10};

// How long the quit waits for stopped downloads: their grace, then time for each driver to kill
// a tree that outlived it and to finish its end.
inline constexpr std::chrono::seconds kExitStopLimit = kCancelGrace + std::chrono::seconds{5};

}  // namespace vantrel
