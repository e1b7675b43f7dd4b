#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "models/config.hpp"
#include "models/tool_releases.hpp"

namespace vantrel {

// One running yt-dlp: registered by the download driver from its start until it has ended.
struct ActiveProcess {
    std::optional<uint32_t> pid;
    std::shared_ptr<std::atomic<bool>> cancel_flag = std::make_shared<std::atomic<bool>>(false);
};

// What decides the file a download writes: its address, its output folder, its media type and
// its format (the quality only picks the stream). Two downloads with one target are two writers
// of one file.
struct DownloadTarget {
    std::string address;  // trimmed
    std::string folder;   // as the file system resolves it, without a trailing separator
    std::string media_type;
    std::string format;

    auto operator<=>(const DownloadTarget&) const = default;
};

// The running downloads by request id, and the targets of the downloads under way. Lock `mutex`
// only for one lookup, insertion, removal or copy; never while waiting for a file, a child or
// the network.
struct ActiveProcesses {
    std::mutex mutex;
    std::unordered_map<std::string, ActiveProcess> entries;
    std::set<DownloadTarget> targets;
    // Downloads whose driver has reserved an entry and not yet finished its end (which may
    // still keep a recording and write the history after the entry is gone), and the signal of
    // each finish: the quit waits on it.
    size_t unfinished = 0;
    std::condition_variable finished;
};

// The live settings: many readers or one writer, held only to copy or replace.
class LiveConfig {
  public:
    explicit LiveConfig(AppConfig config) : config_(std::move(config)) {}

    AppConfig read() const {
        std::shared_lock lock(mutex_);
        return config_;
    }
    void replace(AppConfig config) {
        std::unique_lock lock(mutex_);
        config_ = std::move(config);
    }

    // Writes `config` with `persist` and, when that succeeds, makes it the live settings. Two
    // of these never overlap, so the file and the live settings always hold the same update;
    // readers wait only for the replacement itself.
    template <class Persist>
    auto save_and_replace(AppConfig config, Persist&& persist) -> decltype(persist(config)) {
        std::lock_guard update(update_mutex_);
        auto saved = persist(config);
        if (saved) {
            replace(std::move(config));
        }
        return saved;
    }

  private:
    std::mutex update_mutex_;
    mutable std::shared_mutex mutex_;
    AppConfig config_;
};

// The process-wide state handed to the commands and to the exit sweep.
struct AppState {
    explicit AppState(AppConfig initial)
        : config(std::move(initial)), active_processes(std::make_shared<ActiveProcesses>()) {}

    LiveConfig config;
    std::shared_ptr<ActiveProcesses> active_processes;
    ToolReleaseBases tool_release_bases;  // set once at start, before any command runs
};

}  // namespace vantrel
