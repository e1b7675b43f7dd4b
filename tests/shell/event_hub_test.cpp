/*
 * Tests EventHub, which gathers emitted events into script batches for the page. Nothing is sent
 * until set_ready, and when ready only listened events go out. Each batch holds at most
 * kMaxBatchEvents events, and a new batch waits until the page reports the previous one run. While
 * a batch is in flight, later progress for the same id replaces the earlier one and surplus log
 * lines are dropped. after_emitted answers run once the events the page must see first have been
 * run. The fixture can hold the page's done callbacks to simulate a busy page, and batches()
 * decodes each recorded script.
 */
#include "shell/event_hub.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::shell {
namespace {

// Drives the hub on a main context of its own and decodes the scripts it hands to the page.
class EventHubTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A context of its own lets turn() drain only the hub's work, apart from anything on the
        // default context.
        context_ = g_main_context_new();
        // No frame pacing here; the page runs each batch at once unless a test holds it.
        hub_ = std::make_unique<EventHub>(
            [this](const std::string& script, std::function<void()> done) {
                scripts_.push_back(script);
                if (hold_) {
                    held_.push_back(std::move(done));
                } else {
                    done();
                }
            },
            context_, std::chrono::microseconds(0));
    }
    void TearDown() override {
        // The hub is destroyed before the context it was given is released.
        hub_.reset();
        g_main_context_unref(context_);
    }
    void turn() {
        // Dispatches until nothing is pending on this context.
        while (g_main_context_iteration(context_, FALSE)) {
        }
    }
    // Each delivered batch as a list of "event=payload" texts.
    std::vector<std::vector<std::string>> batches() {
        std::vector<std::vector<std::string>> out;
        const std::string prefix = "window.__vantrel_events&&window.__vantrel_events(";
        for (const std::string& script : scripts_) {
            EXPECT_TRUE(script.starts_with(prefix)) << script;
            const auto batch = nlohmann::json::parse(
                script.substr(prefix.size(), script.size() - prefix.size() - 2));
            std::vector<std::string> items;
            for (const auto& item : batch) {
                // The payload is re-dumped, so object keys come out sorted. For example,
                // {"tool":..,"percent":..} reads back as {"percent":10,"tool":"yt-dlp"}.
                items.push_back(item["event"].get<std::string>() + "=" + item["payload"].dump());
            }
            out.push_back(items);
        }
        return out;
    }

    GMainContext* context_ = nullptr;
    std::unique_ptr<EventHub> hub_;
    std::vector<std::string> scripts_;
    bool hold_ = false;
    std::vector<std::function<void()>> held_;
};

TEST_F(EventHubTest, HoldsEventsUntilThePageIsReady) {
    hub_->listen("download-log");
    hub_->emit("download-log", R"({"id":"dl-1","level":"info","message":"a"})");
    hub_->emit("download-log", R"({"id":"dl-1","level":"info","message":"b"})");
    turn();
    // Events emitted before set_ready are kept, not dropped.
    EXPECT_TRUE(scripts_.empty());

    hub_->set_ready();
    turn();
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0].size(), 2u);
    EXPECT_EQ(batches()[0][0], R"(download-log={"id":"dl-1","level":"info","message":"a"})");
}

TEST_F(EventHubTest, BoundedBatchesKeepEmissionOrderFromManyThreads) {
    hub_->set_ready();
    hub_->listen("download-progress");
    constexpr int kThreads = 4;
    constexpr int kEach = 2500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                // No id: nothing supersedes these.
                hub_->emit("download-progress",
                           "[" + std::to_string(t) + "," + std::to_string(i) + "]");
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    turn();
    const auto all = batches();
    // 10000 events in all must need at least 10000 divided by kMaxBatchEvents batches.
    ASSERT_GE(all.size(), static_cast<size_t>(kThreads * kEach) / EventHub::kMaxBatchEvents);
    size_t total = 0;
    std::vector<int> next(kThreads, 0);
    for (const auto& batch : all) {
        EXPECT_LE(batch.size(), EventHub::kMaxBatchEvents);
        total += batch.size();
        // Per thread, the order of emission is kept.
        for (const std::string& item : batch) {
            const auto pair = nlohmann::json::parse(item.substr(item.find('=') + 1));
            const int t = pair[0];
            // next[t] is the next index expected from thread t, so a gap or reorder within one
            // thread fails here.
            EXPECT_EQ(pair[1].get<int>(), next[t]++);
        }
    }
    EXPECT_EQ(total, static_cast<size_t>(kThreads * kEach));
}

TEST_F(EventHubTest, MergesSupersededProgressAndSurplusLogLinesButKeepsTheRest) {
    hub_->set_ready();
    for (const char* event :
         {"download-progress", "download-log", "download-complete", "dep-install-progress"}) {
        hub_->listen(event);
    }
    // Holding the page's done keeps the first batch in flight, so everything emitted next must
    // wait.
    hold_ = true;
    hub_->emit("download-log", R"("first")");
    turn();
    ASSERT_EQ(scripts_.size(), 1u);

    // While the page has not run that batch, a flood arrives.
    const auto progress = [](const char* id, int n) {
        return R"({"id":")" + std::string(id) + R"(","percent":)" + std::to_string(n) + "}";
    };
    hub_->emit("download-progress", progress("a", 1));
    hub_->emit("download-progress", progress("b", 1));
    hub_->emit("download-complete", R"({"id":"c"})");
    for (int i = 0; i < 500; ++i) {
        hub_->emit("download-log", std::to_string(i));
        hub_->emit("download-progress", progress("a", i));
    }
    hub_->emit("dep-install-progress", R"({"tool":"yt-dlp","percent":10})");
    hub_->emit("download-progress", "{}");
    hub_->emit("download-progress", "{}");
    hub_->emit("dep-install-progress", R"({"tool":"yt-dlp","percent":80})");
    turn();
    EXPECT_EQ(scripts_.size(), 1u) << "no new batch before the page has run the last one";

    hold_ = false;
    // Running the held callback frees the hub to deliver what it gathered.
    std::exchange(held_, {})[0]();
    turn();
    std::vector<std::string> seen;
    for (const auto& batch : batches()) {
        seen.insert(seen.end(), batch.begin(), batch.end());
    }
    std::vector<std::string> expected = {
        R"(download-log="first")",
        R"(download-progress={"id":"b","percent":1})",
        R"(download-complete={"id":"c"})",
    };
    for (int i = 500 - static_cast<int>(EventHub::kLogLinesKept); i < 500; ++i) {
        expected.push_back("download-log=" + std::to_string(i));
    }
    // The latest of "a" stands where it was emitted, after the last line that came before it.
    expected.push_back(R"(download-progress={"id":"a","percent":499})");
    expected.push_back(R"(dep-install-progress={"percent":10,"tool":"yt-dlp"})");
    // Progress without an id is never merged, so both empty rows stay.
    expected.push_back("download-progress={}");
    expected.push_back("download-progress={}");
    // dep-install-progress rows are not merged either, even for the same tool.
    expected.push_back(R"(dep-install-progress={"percent":80,"tool":"yt-dlp"})");
    EXPECT_EQ(seen, expected);

    // What was handed over no longer counts: a new progress of "a" is delivered too.
    hub_->emit("download-progress", progress("a", 500));
    turn();
    EXPECT_EQ(batches().back(),
              std::vector<std::string>{R"(download-progress={"id":"a","percent":500})"});
}

TEST_F(EventHubTest, ABatchThePageNeverRanDoesNotBlockTheNextDocument) {
    hub_->set_ready();
    hub_->listen("download-log");
    hold_ = true;
    hub_->emit("download-log", R"("old")");
    turn();
    // The old document's batch is still held when the page resets.
    hub_->reset_page();
    hub_->listen("download-log");
    hub_->set_ready();
    hub_->emit("download-log", R"("new")");
    turn();
    ASSERT_EQ(batches().size(), 2u);
    EXPECT_EQ(batches()[1], std::vector<std::string>{R"(download-log="new")"});
    // held_ holds the old and new documents' callbacks, old first. Calling only the old one leaves
    // the new batch in flight, so "later" is not sent.
    std::exchange(held_, {})[0]();  // the old document's answer changes nothing
    hub_->emit("download-log", R"("later")");
    turn();
    EXPECT_EQ(batches().size(), 2u);
}

TEST_F(EventHubTest, DeliversOnlyWhatThePageListensTo) {
    hub_->set_ready();
    hub_->listen("download-log");
    hub_->listen("dep-install-progress");
    hub_->listen("dep-install-progress");
    // Listens are counted: two listens and one unlisten still leave the event heard.
    hub_->unlisten("dep-install-progress");  // one listener is left
    hub_->emit("download-progress", "{}");
    hub_->emit("download-log", R"("x")");
    hub_->emit("dep-install-progress", "{\"tool\":\"yt-dlp\"}");
    hub_->emit("download-complete", "null");
    turn();
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0],
              (std::vector<std::string>{R"(download-log="x")",
                                        R"(dep-install-progress={"tool":"yt-dlp"})"}));

    hub_->unlisten("download-log");
    hub_->unlisten("dep-install-progress");
    // Unlistening a name that was never listened to is harmless.
    hub_->unlisten("never-listened");
    hub_->emit("download-log", R"("y")");
    turn();
    EXPECT_EQ(batches().size(), 1u) << "nothing is sent when no event is listened to";
}

TEST_F(EventHubTest, ANewDocumentStartsUnreadyAndListensToNothing) {
    hub_->set_ready();
    hub_->listen("download-log");
    hub_->reset_page();
    // Nothing listens after the reset, yet this event is kept while the page is unready and
    // delivered once it listens and is ready.
    hub_->emit("download-log", R"("held")");
    turn();
    EXPECT_TRUE(scripts_.empty());
    hub_->listen("download-log");
    hub_->set_ready();
    turn();
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0], std::vector<std::string>{R"(download-log="held")"});
}

TEST_F(EventHubTest, AnAnswerWaitsForTheEventsEmittedBeforeIt) {
    std::vector<std::string> order;
    // Nothing has been emitted yet, so this runs at once, before turn().
    hub_->after_emitted([&] { order.push_back("answer before the page is ready"); });
    hub_->listen("download-complete");
    hub_->set_ready();
    hold_ = true;
    hub_->emit("download-complete", R"({"id":"dl-1"})");
    hub_->after_emitted([&] { order.push_back("answer"); });
    turn();
    ASSERT_EQ(held_.size(), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"answer before the page is ready"});
    // The answer runs inside the page's done callback, without another turn().
    held_.front()();  // the page has run the batch
    EXPECT_EQ(order, (std::vector<std::string>{"answer before the page is ready", "answer"}));

    // Events nobody listens to hold nothing up once they are passed over.
    hub_->emit("dep-install-progress", "{}");
    // An unheard event still delays the answer until the hub has passed it over during turn().
    hub_->after_emitted([&] { order.push_back("unheard"); });
    EXPECT_EQ(order.size(), 2u);
    turn();
    EXPECT_EQ(order.back(), "unheard");
    // With nothing pending, after_emitted runs its callback immediately.
    hub_->after_emitted([&] { order.push_back("nothing waiting"); });
    EXPECT_EQ(order.back(), "nothing waiting");
}

TEST_F(EventHubTest, AnAnswerWaitsOnlyForWhatThePageMustSeeBeforeIt) {
    struct Case {
        const char* event;
        const char* payload;
        bool waits;
    };
    // Logs and unfinished progress rows do not delay an answer. Rows that end a download, id-less
    // progress, completion, dependency progress and update progress do.
    const Case cases[] = {
        {"download-log", R"({"id":"dl-1","level":"info","message":"x"})", false},
        {"download-progress", R"({"id":"dl-1","percent":5,"status":"downloading"})", false},
        {"download-progress", R"({"id":"dl-1","percent":99,"status":"processing"})", false},
        {"download-progress", R"({"id":"dl-1","percent":0,"status":"live_recording"})", false},
        // The row that ends a download comes before the answer of "start_download".
        {"download-progress", R"({"id":"dl-1","percent":100,"status":"completed"})", true},
        {"download-progress", R"({"id":"dl-1","percent":40,"status":"error"})", true},
        {"download-progress", R"({"id":"dl-1","percent":40,"status":"cancelled"})", true},
        {"download-progress", "{}", true},
        {"download-complete", R"({"id":"dl-1"})", true},
        {"dep-install-progress", R"({"tool":"yt-dlp","percent":10})", true},
        {"update-download-progress", R"({"id":1,"event":"Finished","data":{}})", true},
    };
    hub_->set_ready();
    for (const Case& c : cases) {
        hub_->listen(c.event);
    }
    hold_ = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.payload);
        // A batch the page has not run yet keeps everything after it waiting.
        hub_->emit("download-log", R"("busy")");
        turn();
        ASSERT_EQ(held_.size(), 1u);
        hub_->emit(c.event, c.payload);
        bool answered = false;
        hub_->after_emitted([&] { answered = true; });
        // A non-waiting answer runs at once, even while a batch is still held.
        EXPECT_EQ(answered, !c.waits);
        // The page runs the batches; the answer follows the batch that held its event.
        while (!held_.empty()) {
            EXPECT_EQ(answered, !c.waits);
            // Releases one held batch at a time. A waiting answer must stay pending until the
            // batch carrying its event has run.
            std::exchange(held_, {})[0]();
            turn();
        }
        EXPECT_TRUE(answered);
        // The case's event is the last item delivered, with its payload in re-dumped, sorted-key
        // form.
        EXPECT_EQ(batches().back().back(),
                  std::string(c.event) + "=" + nlohmann::json::parse(c.payload).dump());
    }

    // Under a flood of rows and lines, the row that ends the download still comes before the
    // answer, and with it every line emitted before it.
    hub_->emit("download-log", R"("busy")");
    turn();
    for (int i = 0; i < 300; ++i) {
        hub_->emit("download-log", std::to_string(i));
        // All these rows share id dl-2, so each is replaced by the later one while batches are
        // held.
        hub_->emit("download-progress", R"({"id":"dl-2","status":"downloading"})");
    }
    hub_->emit("download-progress", R"({"id":"dl-2","status":"error"})");
    hub_->emit("download-log", R"("after the end row")");
    std::vector<std::string> seen_at_answer;
    const size_t before = scripts_.size();
    hub_->after_emitted([&] {
        for (const auto& batch : batches()) {
            seen_at_answer.insert(seen_at_answer.end(), batch.begin(), batch.end());
        }
    });
    // Releases held batches until the answer has run and captured what the page had seen by then.
    while (seen_at_answer.empty() && !held_.empty()) {
        std::exchange(held_, {})[0]();
        turn();
    }
    ASSERT_GT(scripts_.size(), before);
    const auto end_row = std::ranges::find(
        seen_at_answer, std::string(R"(download-progress={"id":"dl-2","status":"error"})"));
    ASSERT_NE(end_row, seen_at_answer.end());
    ASSERT_NE(end_row, seen_at_answer.begin());
    // The error row replaced the downloading rows for dl-2 and stands where it was emitted, so the
    // line just before it is the last one emitted ahead of it.
    EXPECT_EQ(*std::prev(end_row), "download-log=299");
}

}  // namespace
}  // namespace vantrel::shell
