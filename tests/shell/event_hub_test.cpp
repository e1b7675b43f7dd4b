#include "shell/event_hub.hpp"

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
        context_ = g_main_context_new();
        hub_ = std::make_unique<EventHub>(
            [this](const std::string& script) { scripts_.push_back(script); }, context_);
    }
    void TearDown() override {
        hub_.reset();
        g_main_context_unref(context_);
    }
    void turn() {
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
                items.push_back(item["event"].get<std::string>() + "=" + item["payload"].dump());
            }
            out.push_back(items);
        }
        return out;
    }

    GMainContext* context_ = nullptr;
    std::unique_ptr<EventHub> hub_;
    std::vector<std::string> scripts_;
};

TEST_F(EventHubTest, HoldsEventsUntilThePageIsReady) {
    hub_->listen("download-log");
    hub_->emit("download-log", R"({"id":"dl-1","level":"info","message":"a"})");
    hub_->emit("download-log", R"({"id":"dl-1","level":"info","message":"b"})");
    turn();
    EXPECT_TRUE(scripts_.empty());

    hub_->set_ready();
    turn();
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0].size(), 2u);
    EXPECT_EQ(batches()[0][0], R"(download-log={"id":"dl-1","level":"info","message":"a"})");
}

TEST_F(EventHubTest, CoalescesOneBatchPerTurnInEmissionOrderFromManyThreads) {
    hub_->set_ready();
    hub_->listen("download-progress");
    constexpr int kThreads = 4;
    constexpr int kEach = 2500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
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
    ASSERT_EQ(all.size(), 1u) << "one main-loop turn, one batch";
    ASSERT_EQ(all[0].size(), static_cast<size_t>(kThreads * kEach));
    // Per thread, the order of emission is kept.
    std::vector<int> next(kThreads, 0);
    for (const std::string& item : all[0]) {
        const auto pair = nlohmann::json::parse(item.substr(item.find('=') + 1));
        const int t = pair[0];
        EXPECT_EQ(pair[1].get<int>(), next[t]++);
    }

    hub_->emit("download-progress", "1");
    turn();
    hub_->emit("download-progress", "2");
    turn();
    EXPECT_EQ(batches().size(), 3u);
}

TEST_F(EventHubTest, DeliversOnlyWhatThePageListensTo) {
    hub_->set_ready();
    hub_->listen("download-log");
    hub_->listen("dep-install-progress");
    hub_->listen("dep-install-progress");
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
    hub_->unlisten("never-listened");
    hub_->emit("download-log", R"("y")");
    turn();
    EXPECT_EQ(batches().size(), 1u) << "nothing is sent when no event is listened to";
}

TEST_F(EventHubTest, ANewDocumentStartsUnreadyAndListensToNothing) {
    hub_->set_ready();
    hub_->listen("download-log");
    hub_->reset_page();
    hub_->emit("download-log", R"("held")");
    turn();
    EXPECT_TRUE(scripts_.empty());
    hub_->listen("download-log");
    hub_->set_ready();
    turn();
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0], std::vector<std::string>{R"(download-log="held")"});
}

}  // namespace
}  // namespace vantrel::shell
