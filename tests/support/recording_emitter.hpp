#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "events.hpp"

namespace vantrel::testing {

// Records every emitted event in order, for tests to inspect.
class RecordingEmitter : public EventEmitter {
  public:
    struct Event {
        std::string name;
        std::string payload;
    };

    void emit(std::string_view event, std::string payload_json) override {
        std::lock_guard lock(mutex_);
        events_.push_back({std::string(event), std::move(payload_json)});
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
    std::vector<Event> events_;
};

}  // namespace vantrel::testing
