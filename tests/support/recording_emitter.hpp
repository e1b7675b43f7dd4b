#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "events.hpp"
#include "support/eventually.hpp"

namespace vantrel::testing {

// Records every emitted event in order, for tests to inspect.
class RecordingEmitter : public EventEmitter {
  public:
    struct Event {
        std::string name;
        std::string payload;
    };

    void emit(std::string_view event, std::string payload_json) override {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({std::string(event), std::move(payload_json)});
        }
        recorded_.notify_all();
    }

    // Waits until an event `name` has been recorded whose parsed payload satisfies `matches`;
    // false when none has after `limit`. `matches` runs with the recording locked: it must not
    // call this emitter.
    template <class Predicate>
    bool wait_for(std::string_view name, Predicate&& matches,
                  std::chrono::milliseconds limit = patience()) {
        std::unique_lock lock(mutex_);
        return recorded_.wait_for(lock, limit, [&] {
            return std::ranges::any_of(events_, [&](const Event& e) {
                return e.name == name && matches(nlohmann::json::parse(e.payload));
            });
        });
    }

    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::vector<Event> named(std::string_view name) const {
        std::lock_guard lock(mutex_);
        std::vector<Event> out;
        for (const auto& e : events_) {
            if (e.name == name)
                out.push_back(e);
        }
        return out;
    }

    // Forgets what was recorded, for a table of cases on one emitter.
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable recorded_;
    std::vector<Event> events_;
};

}  // namespace vantrel::testing
