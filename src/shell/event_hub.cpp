#include "shell/event_hub.hpp"

#include <nlohmann/json.hpp>

#include "models/download.hpp"
#include "util/json_write.hpp"

namespace vantrel::shell {

namespace {

constexpr std::string_view kProgress = "download-progress";
constexpr std::string_view kLog = "download-log";

struct ProgressFacts {
    std::string id;        // the download it reports on; "" when it names none
    bool running = false;  // a row of a download still going on, not the row that ends it
};

ProgressFacts progress_facts(const std::string& payload) {
    ProgressFacts facts;
    const auto value = nlohmann::json::parse(payload, nullptr, false);
    if (!value.is_object()) {
        return facts;
    }
    if (auto it = value.find("id"); it != value.end() && it->is_string()) {
        facts.id = it->get<std::string>();
    }
    if (auto it = value.find("status"); it != value.end() && it->is_string()) {
        facts.running = is_running_status(it->get_ref<const std::string&>());
    }
    return facts;
}

}  // namespace

EventHub::EventHub(Deliver deliver, GMainContext* context, std::chrono::microseconds frame)
    : deliver_(std::move(deliver)),
      context_(context != nullptr ? g_main_context_ref(context)
                                  : g_main_context_ref_thread_default()),
      frame_(frame) {}

EventHub::~EventHub() {
    std::lock_guard lock(mutex_);
    if (scheduled_ != nullptr) {
        g_source_destroy(scheduled_);
        g_source_unref(scheduled_);
    }
    g_main_context_unref(context_);
}

void EventHub::emit(std::string_view event, std::string payload_json) {
    Pending item{std::string(event), std::move(payload_json), {}, false};
    // An answer waits for every event but the console's lines and the rows of downloads still
    // going on: the row that ends a download, "download-complete", "dep-install-progress" ...
    bool answers_wait = event != kLog;
    // Parsed here, on the emitting thread, so the main loop does not pay for it.
    if (event == kProgress) {
        ProgressFacts facts = progress_facts(item.payload);
        item.progress_id = std::move(facts.id);
        answers_wait = !facts.running;
    }
    std::lock_guard lock(mutex_);
    const uint64_t seq = first_seq_ + pending_.size();
    if (answers_wait) {
        answers_wait_for_ = seq + 1;
    }
    if (!item.progress_id.empty()) {
        auto [it, inserted] = latest_progress_.try_emplace(item.progress_id, seq);
        if (!inserted) {
            pending_[it->second - first_seq_].merged = true;
            it->second = seq;
        }
    } else if (event == kLog) {
        log_lines_.push_back(seq);
        if (log_lines_.size() > kLogLinesKept) {
            pending_[log_lines_.front() - first_seq_].merged = true;
            log_lines_.pop_front();
        }
    }
    pending_.push_back(std::move(item));
    schedule_locked();
}

void EventHub::after_emitted(std::function<void()> then) {
    {
        std::lock_guard lock(mutex_);
        if (ready_ && answers_wait_for_ > handed_over_) {
            waiters_.emplace_back(answers_wait_for_, std::move(then));
            return;
        }
    }
    then();
}

std::vector<std::function<void()>> EventHub::due_waiters_locked() {
    std::vector<std::function<void()>> due;
    while (!waiters_.empty() && (!ready_ || waiters_.front().first <= handed_over_)) {
        due.push_back(std::move(waiters_.front().second));
        waiters_.pop_front();
    }
    return due;
}

void EventHub::schedule_locked() {
    if (scheduled_ != nullptr || !ready_ || in_flight_ || pending_.empty()) {
        return;  // a batch is on its way, or the page cannot take one yet
    }
    const gint64 due = last_batch_us_ + frame_.count() - g_get_monotonic_time();
    scheduled_ = due > 0 ? g_timeout_source_new(static_cast<guint>((due + 999) / 1000))
                         : g_idle_source_new();
    // Input and drawing come first.
    g_source_set_priority(scheduled_, G_PRIORITY_DEFAULT_IDLE);
    g_source_set_callback(scheduled_, &EventHub::flush_source, this, nullptr);
    g_source_attach(scheduled_, context_);
}

gboolean EventHub::flush_source(gpointer self) {
    static_cast<EventHub*>(self)->flush();
    return G_SOURCE_REMOVE;
}

void EventHub::flush() {
    std::string items;
    size_t count = 0;
    uint64_t generation = 0;
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        if (scheduled_ != nullptr) {
            g_source_unref(scheduled_);
            scheduled_ = nullptr;
        }
        if (!ready_ || in_flight_) {
            return;
        }
        while (!pending_.empty() && count < kMaxBatchEvents && items.size() < kMaxBatchBytes) {
            Pending item = std::move(pending_.front());
            pending_.pop_front();
            ++first_seq_;
            if (item.merged) {
                continue;
            }
            if (!item.progress_id.empty()) {
                latest_progress_.erase(item.progress_id);
            } else if (item.event == kLog) {
                log_lines_.pop_front();  // this entry: the oldest line still waiting
            }
            if (!listeners_.contains(item.event)) {
                continue;
            }
            items += items.empty() ? "[" : ",";
            // The payload is JSON text already; only the name needs quoting.
            items += "{\"event\":" + compact_json_text(item.event) +
                     ",\"payload\":" + (item.payload.empty() ? "null" : item.payload) + "}";
            ++count;
        }
        if (items.empty()) {
            handed_over_ = first_seq_;
            due = due_waiters_locked();
        } else {
            in_flight_ = true;
            in_flight_end_ = first_seq_;
            last_batch_us_ = g_get_monotonic_time();
            generation = generation_;
        }
    }
    for (auto& then : due) {
        then();
    }
    if (items.empty()) {
        return;  // the loop above emptied the queue: nothing went to the page
    }
    items += "]";
    deliver_("window.__vantrel_events&&window.__vantrel_events(" + items + ");",
             [this, alive = std::weak_ptr<int>(alive_), generation] {
                 if (alive.lock()) {
                     delivered(generation);
                 }
             });
}

void EventHub::delivered(uint64_t generation) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) {
            return;  // a batch for a document that is gone
        }
        in_flight_ = false;
        handed_over_ = in_flight_end_;
        due = due_waiters_locked();
        schedule_locked();
    }
    for (auto& then : due) {
        then();
    }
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
    std::lock_guard lock(mutex_);
    ready_ = true;
    schedule_locked();
}

void EventHub::reset_page() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        ready_ = false;
        in_flight_ = false;
        ++generation_;
        listeners_.clear();
        due = due_waiters_locked();  // answers for a document that is gone wait for nothing
    }
    for (auto& then : due) {
        then();
    }
}

}  // namespace vantrel::shell
