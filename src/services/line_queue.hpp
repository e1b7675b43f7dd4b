#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace vantrel {

// A bounded queue of output lines from several reader threads to one driver. A full queue makes
// the readers wait (and so the child's writes block): back-pressure, no unbounded memory. Once
// the driver has gone, lines are dropped so the readers still drain their pipes.
class LineQueue {
  public:
    LineQueue(size_t capacity, size_t producers) : capacity_(capacity), producers_(producers) {}

    void push(std::string line) {
        std::unique_lock lock(mutex_);
        not_full_.wait(lock, [&] { return receiver_gone_ || lines_.size() < capacity_; });
        if (receiver_gone_) {
            return;
        }
        lines_.push_back(std::move(line));
        if (lines_.size() == 1) {
            not_empty_.notify_one();  // the driver waits only on an empty queue
        }
    }

    // One producer has reached the end of its stream.
    void producer_done() {
        std::lock_guard lock(mutex_);
        if (producers_ > 0 && --producers_ == 0) {
            not_empty_.notify_all();
        }
    }

    enum class Pop { Line, Timeout, Closed };

    // Closed only when every producer is done and every line has been taken.
    Pop pop_for(std::string& out, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (!not_empty_.wait_for(lock, limit, [&] { return !lines_.empty() || producers_ == 0; })) {
            return Pop::Timeout;
        }
        if (lines_.empty()) {
            return Pop::Closed;
        }
        out = std::move(lines_.front());
        lines_.pop_front();
        // Wake waiting readers only once half the room is free, so that a fast child and a
        // slower driver trade batches of lines rather than one wake-up per line.
        if (lines_.size() == capacity_ / 2) {
            not_full_.notify_all();
        }
        return Pop::Line;
    }

    // The driver stops taking lines: queued and later lines are dropped.
    void close_receiver() {
        std::lock_guard lock(mutex_);
        receiver_gone_ = true;
        lines_.clear();
        not_full_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable not_full_;
    std::condition_variable not_empty_;
    std::deque<std::string> lines_;
    size_t capacity_;
    size_t producers_;
    bool receiver_gone_ = false;
};

}  // namespace vantrel
