/*
 * Implements the throttled download reporter. The download's thread calls started, chunk for each
 * piece and finished, each under the mutex, while a jthread running hold_back waits on the
 * condition variable and sends bytes that have waited a full interval. Both sides share pending_,
 * last_ and done_, and every report resets last_.
 */
#include "update/progress_reports.hpp"

namespace vantrel::update {

// timer_ is declared last, so its thread starts only after the members it reads have been set.
ProgressReports::ProgressReports(const DownloadEvents& sink, std::chrono::milliseconds interval)
    : sink_(sink),
      interval_(interval),
      last_(Clock::now()),
      timer_([this](std::stop_token stop) { hold_back(stop); }) {}

ProgressReports::~ProgressReports() {
    timer_.request_stop();
    timer_.join();
}

void ProgressReports::started(std::optional<uint64_t> length) {
    std::lock_guard lock(mutex_);
    sink_({DownloadEvent::Kind::Started, length});
    last_ = Clock::now();
}

void ProgressReports::chunk(uint64_t length) {
    std::lock_guard lock(mutex_);
    pending_ += length;
    const auto now = Clock::now();
    if (now - last_ >= interval_) {
        flush_locked(now);
    } else {
        wake_.notify_one();  // the timer reports these bytes if nothing follows them
    }
}

void ProgressReports::finished() {
    std::lock_guard lock(mutex_);
    flush_locked(Clock::now());
    sink_({DownloadEvent::Kind::Finished, std::nullopt});
    done_ = true;
    wake_.notify_one();
}

void ProgressReports::flush_locked(Clock::time_point now) {
    if (pending_ > 0) {
        sink_({DownloadEvent::Kind::Progress, pending_});
        pending_ = 0;
        last_ = now;
    }
}

void ProgressReports::hold_back(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (pending_ == 0 || done_) {
            wake_.wait(lock, stop, [this] { return pending_ > 0 && !done_; });
            continue;
        }
        // Bytes are held: report them when the interval since the last report has passed,
        // unless a chunk has reported them first.
        const auto due = last_ + interval_;
        // Example with a 50 ms interval: after a report at t=0, 100 bytes held at t=20 make the
        // timer sleep until t=50 and then send them. If a chunk reported them first, the predicate
        // catches it. The test below rereads last_, which that chunk may have moved.
        wake_.wait_until(lock, stop, due, [this] { return pending_ == 0 || done_; });
        const auto now = Clock::now();
        if (!stop.stop_requested() && !done_ && pending_ > 0 && now >= last_ + interval_) {
            flush_locked(now);
        }
    }
}

}  // namespace vantrel::update
