#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glib.h>

#include "events.hpp"

namespace vantrel::shell {

// The core's events on their way to the page. `emit` may be called from any thread; the
// events are handed to the page on the main loop only once the page has said it is ready and
// only for the events it listens to.
//
// No amount of output may hold up the page, so the hub hands over a bounded batch at most once
// per frame, and only after the page has run the previous one. While events wait, a
// "download-progress" that a later one for the same id supersedes is merged away (the page shows
// only the latest), and so are "download-log" lines beyond what the page's console keeps; every
// other event is kept, and what is kept stays in emission order.
class EventHub : public EventEmitter {
  public:
    // `deliver` runs on `context`'s thread with a script that hands one batch to the page; it
    // calls `done` (on that thread, at most once) when the page has run it or never will.
    using Deliver = std::function<void(const std::string& script, std::function<void()> done)>;

    static constexpr std::chrono::microseconds kFrame{16'000};
    static constexpr size_t kMaxBatchEvents = 64;
    static constexpr size_t kMaxBatchBytes = 256 * 1024;
    static constexpr size_t kLogLinesKept = 201;  // the page's console

    explicit EventHub(Deliver deliver, GMainContext* context = nullptr,
                      std::chrono::microseconds frame = kFrame);
    ~EventHub() override;
    EventHub(const EventHub&) = delete;
    EventHub& operator=(const EventHub&) = delete;

    void emit(std::string_view event, std::string payload_json) override;

    // Runs `then` (from any thread) once the events emitted before this call that the page
    // must see before an answer have reached it, been merged away or found no listener; at
    // once when none is waiting or the page is not ready. A command's answer goes this way: the
    // core emits "download-complete" (or the row that ends a failed or cancelled download)
    // before it answers "start_download", "dep-install-progress" before it answers
    // "install_ytdlp", "install_ffmpeg" or "install_deno", and the page must see them in that
    // order.
    //
    // The console's lines and the progress rows of downloads still going on are not waited
    // for: under a flood an unrelated answer would otherwise wait several frames behind them.
    // Nothing is lost by that, since the queue keeps emission order: the events that are waited
    // for hand over every line and row emitted before them.
    void after_emitted(std::function<void()> then);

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
        std::string progress_id;  // the download a "download-progress" reports on
        bool merged = false;      // superseded while waiting
    };

    void schedule_locked();
    static gboolean flush_source(gpointer self);
    void flush();
    void delivered(uint64_t generation);
    // Takes the waiters whose events have all been handed over; the caller runs them unlocked.
    std::vector<std::function<void()>> due_waiters_locked();

    Deliver deliver_;
    GMainContext* context_;
    std::chrono::microseconds frame_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::mutex mutex_;
    // Guarded by mutex_. Entries are numbered from `first_seq_` on.
    std::deque<Pending> pending_;
    uint64_t first_seq_ = 0;
    std::unordered_map<std::string, uint64_t> latest_progress_;  // download id -> entry
    std::deque<uint64_t> log_lines_;                             // entries not merged away
    GSource* scheduled_ = nullptr;
    bool ready_ = false;
    bool in_flight_ = false;    // a batch the page has not run yet
    gint64 last_batch_us_ = 0;  // monotonic time of the last batch handed over
    uint64_t handed_over_ = 0;  // entries before this one have reached the page or are gone
    uint64_t in_flight_end_ = 0;
    uint64_t answers_wait_for_ = 0;  // entries before this one hold back a new answer
    std::deque<std::pair<uint64_t, std::function<void()>>> waiters_;  // (entries before, then)
    uint64_t generation_ = 0;                                         // one per document

    // Main thread only.
    std::unordered_map<std::string, int> listeners_;
};

}  // namespace vantrel::shell
