#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class DownloadCommands : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        AppConfig config;
        config.download_dir = (root() / "out").string();
        state_ = std::make_unique<AppState>(config);
        table_ = std::make_unique<CommandTable>(*state_, events_);
    }
    void TearDown() override {
        table_.reset();
        TempDataDir::TearDown();
    }

    testing::RecordingEmitter events_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<CommandTable> table_;
};

TEST_F(DownloadCommands, ArgumentRejections) {
    EXPECT_EQ(table_->call("start_download", json::object()).error(),
              "command start_download missing required key request");
    EXPECT_EQ(table_
                  ->call("start_download", json::parse(R"({"request":{"id":"a","url":"https://x",
        "media_type":"video","format":"mp4","quality":"best","concurrent_fragments":2.5}})"))
                  .error(),
              "invalid args `request` for command `start_download`: invalid type: floating point "
              "`2.5`, expected u32");
    EXPECT_EQ(table_->call("cancel_download", json::parse(R"({"id":5})")).error(),
              "invalid args `id` for command `cancel_download`: invalid type: integer `5`, "
              "expected a string");
    EXPECT_EQ(table_->call("cancel_download", json::parse(R"({"id":"dl-9"})")).error(),
              "Bulunamadı: Aktif indirme işlemi bulunamadı");
    EXPECT_TRUE(events_.events().empty());
}

TEST_F(DownloadCommands, StartAndCancelThroughTheTable) {
    fake_tool("yt-dlp",
              "#!/bin/sh\ntrap 'exit 1' INT\necho running\nwhile :; do sleep 0.05; done\n");

    const json request = json::parse(R"({"request":["dl-7","https://example.com/v","video","mp4",
        "best",null,null,null,null,null,null,null,null,null]})");
    auto started =
        std::async(std::launch::async, [&] { return table_->call("start_download", request); });
    ASSERT_TRUE(events_.wait_for("download-log",
                                 [](const json& payload) { return payload["text"] == "running"; }));
    EXPECT_EQ(table_->call("cancel_download", json{{"id", "dl-7"}}), "null");
    EXPECT_EQ(started.get().error(), "İşlem kullanıcı tarafından iptal edildi");

    fake_tool("yt-dlp", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(table_->call("start_download", request), "null");
}

}  // namespace
}  // namespace vantrel
