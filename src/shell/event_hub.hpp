#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <glib.h>

#include "events.hpp"

namespace vantrel::shell {

// The core's events on their way to the page. `emit` may be called from any thread; the
// events are handed to the page on the main loop, as one batch per loop turn, only once the
// page has said it is ready and only for the events it listens to.
class EventHub : public EventEmitter {
  public:
    // `deliver` runs on `context`'s thread with a script that hands one batch to the page.
    using Deliver = std::function<void(const std::string& script)>;

    explicit EventHub(Deliver deliver, GMainContext* context = nullptr);
    ~EventHub() override;
    EventHub(const EventHub&) = delete;
    EventHub& operator=(const EventHub&) = delete;

    void emit(std::string_view event, std::string payload_json) override;

    // Main thread only.
    void listen(const std::string& event);
    void unlisten(const std::string& event);
    void set_ready();
    // A new document: it has not said ready and listens to nothing yet.
    void reset_page();

  private:
    struct Pending {
        std::string event;
        std::string payload;
    };

    void schedule_locked();
    static gboolean flush_source(gpointer self);
    void flush();

    Deliver deliver_;
    GMainContext* context_;

    std::mutex mutex_;
    std::vector<Pending> pending_;  // guarded by mutex_
    GSource* scheduled_ = nullptr;  // guarded by mutex_

    // Main thread only.
    std::vector<Pending> held_;
    std::unordered_map<std::string, int> listeners_;
    bool ready_ = false;
};

}  // namespace vantrel::shell
