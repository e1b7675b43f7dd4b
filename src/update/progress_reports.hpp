#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "update/self_update.hpp"

namespace vantrel::update {

// Merges the chunk reports of one download so that the page gets at most one "Progress" per
// interval. Bytes held back are reported once the interval has passed even when no further
// chunk arrives: a server that stalls mid-way must not leave the page showing less than is on
// disk until its next chunk, which may never come. The sink is called from the caller's thread
// or from the reporter's own timer, never from both at once; nothing is reported after
// `finished()` or once the reporter is gone.
class ProgressReports {
  public:
    ProgressReports(const DownloadEvents& sink, std::chrono::milliseconds interval);
    ~ProgressReports();
    ProgressReports(const ProgressReports&) = delete;
    ProgressReports& operator=(const ProgressReports&) = delete;

    void started(std::optional<uint64_t> length);
    void chunk(uint64_t length);
    void finished();

  private:
    using Clock = std::chrono::steady_clock;

    void flush_locked(Clock::time_point now);
    void hold_back(std::stop_token stop);

    const DownloadEvents& sink_;
    const std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    Clock::time_point last_;  // guarded by mutex_: when the last report went out
    uint64_t pending_ = 0;    // guarded by mutex_: bytes not yet reported
    bool done_ = false;       // guarded by mutex_
    std::jthread timer_;      // last: stopped and joined before the rest goes
};

}  // namespace vantrel::update
