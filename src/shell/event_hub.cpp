#include "shell/event_hub.hpp"

#include "util/json_write.hpp"

namespace vantrel::shell {

EventHub::EventHub(Deliver deliver, GMainContext* context)
    : deliver_(std::move(deliver)),
      context_(context != nullptr ? g_main_context_ref(context)
                                  : g_main_context_ref_thread_default()) {}

EventHub::~EventHub() {
    std::lock_guard lock(mutex_);
    if (scheduled_ != nullptr) {
        g_source_destroy(scheduled_);
        g_source_unref(scheduled_);
    }
    g_main_context_unref(context_);
}

void EventHub::emit(std::string_view event, std::string payload_json) {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::string(event), std::move(payload_json)});
    schedule_locked();
}

void EventHub::schedule_locked() {
    if (scheduled_ != nullptr) {
        return;  // the batch of this loop turn is already on its way
    }
    scheduled_ = g_idle_source_new();
    g_source_set_callback(scheduled_, &EventHub::flush_source, this, nullptr);
    g_source_attach(scheduled_, context_);
}

gboolean EventHub::flush_source(gpointer self) {
    static_cast<EventHub*>(self)->flush();
    return G_SOURCE_REMOVE;
}

void EventHub::flush() {
    std::vector<Pending> batch;
    {
        std::lock_guard lock(mutex_);
        if (scheduled_ != nullptr) {
            g_source_unref(scheduled_);
            scheduled_ = nullptr;
        }
        batch.swap(pending_);
    }
    if (!ready_) {
        std::move(batch.begin(), batch.end(), std::back_inserter(held_));
        return;
    }
    if (!held_.empty()) {
        std::move(batch.begin(), batch.end(), std::back_inserter(held_));
        batch.swap(held_);
        held_.clear();
    }
    std::string items;
    for (const Pending& item : batch) {
        if (!listeners_.contains(item.event)) {
            continue;
        }
        items += items.empty() ? "[" : ",";
        // The payload is JSON text already; only the name needs quoting.
        items += "{\"event\":" + compact_json(item.event) +
                 ",\"payload\":" + (item.payload.empty() ? "null" : item.payload) + "}";
    }
    if (items.empty()) {
        return;
    }
    items += "]";
    deliver_("window.__vantrel_events&&window.__vantrel_events(" + items + ");");
}

void EventHub::listen(const std::string& event) {
    ++listeners_[event];
}

void EventHub::unlisten(const std::string& event) {
    auto it = listeners_.find(event);
    if (it != listeners_.end() && --it->second <= 0) {
        listeners_.erase(it);
    }
}

void EventHub::set_ready() {
    ready_ = true;
    if (!held_.empty()) {
        std::lock_guard lock(mutex_);
        schedule_locked();
    }
}

void EventHub::reset_page() {
    ready_ = false;
    listeners_.clear();
}

}  // namespace vantrel::shell
