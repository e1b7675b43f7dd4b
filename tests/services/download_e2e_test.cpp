// The download engine against Debian's real yt-dlp and ffmpeg, with media generated here and
// served slowly on 127.0.0.1.
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/child_process.hpp"
#include "services/downloader_service.hpp"
#include "support/process_state.hpp"
#include "support/recording_emitter.hpp"
#include "support/slow_media_server.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

std::string process_name(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

class RealDownload : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        media_ = root() / "media";
        out_ = root() / "out";
        fs::create_directories(media_);
        config_.download_dir = out_.string();
        config_.cookies_mode = "none";
        config_.embed_thumbnail = false;  // nothing to embed from a bare file
    }

    DownloadRequest request(const std::string& url, std::string media_type = "video",
                            std::string format = "mp4") const {
        DownloadRequest r;
        r.id = "dl-e2e";
        r.url = url;
        r.media_type = std::move(media_type);
        r.format = std::move(format);
        r.quality = "best";
        return r;
    }

    std::vector<json> progress(std::string_view status) const {
        std::vector<json> rows;
        for (const auto& e : events_.named("download-progress")) {
            json row = json::parse(e.payload);
            if (row["status"] == status) {
                rows.push_back(std::move(row));
            }
        }
        return rows;
    }

    std::string console_text() const {
        std::string all;
        for (const auto& e : events_.named("download-log")) {
            all += json::parse(e.payload)["text"].get<std::string>() + "\n";
        }
        return all;
    }

    json history_entry() const {
        const auto complete = events_.named("download-complete");
        EXPECT_EQ(complete.size(), 1u) << console_text();
        return complete.empty() ? json() : json::parse(complete[0].payload);
    }

    fs::path media_;
    fs::path out_;
    AppConfig config_;
    testing::RecordingEmitter events_;
    std::shared_ptr<ActiveProcesses> registry_ = std::make_shared<ActiveProcesses>();
};

TEST_F(RealDownload, ProgressArrivesWhileTheClipDownloads) {
    ASSERT_TRUE(testing::make_clip(media_ / "clip.mp4", 6));
    testing::SlowMediaServer server(media_, 48 * 1024);
    auto result = execute_download(events_, request(server.url("clip.mp4")), config_, registry_);
    ASSERT_TRUE(result) << result.error().display() << "\n" << console_text();

    // One event per "\r" update, not one for the whole file at its end.
    std::set<float> percents;
    for (const json& row : progress("downloading")) {
        percents.insert(row["percent"].get<float>());
    }
    EXPECT_GE(percents.size(), 3u) << console_text();
    EXPECT_EQ(progress("completed").size(), 1u);

    const json item = history_entry();
    const fs::path file = out_ / "clip.mp4";
    EXPECT_EQ(item["file_path"], file.string());
    EXPECT_EQ(item["title"], "clip.mp4");
    EXPECT_EQ(item["size"], format_file_size(fs::file_size(file)));
}

TEST_F(RealDownload, SeparateVideoAndAudioAreMergedAndTheMergedFileRecorded) {
    ASSERT_TRUE(testing::make_clip(media_ / "clip.mp4", 4));
    ASSERT_TRUE(testing::make_split_hls(media_ / "clip.mp4", "pair"));
    testing::SlowMediaServer server(media_, 256 * 1024);
    auto result = execute_download(events_, request(server.url("pair.m3u8")), config_, registry_);
    ASSERT_TRUE(result) << result.error().display() << "\n" << console_text();

    EXPECT_THAT(console_text(), ::testing::HasSubstr("[Merger] Merging formats into"));
    const json item = history_entry();
    const fs::path merged = out_ / "pair.mp4";
    ASSERT_TRUE(fs::exists(merged));
    EXPECT_EQ(item["file_path"], merged.string());
    EXPECT_EQ(item["title"], "pair.mp4");
    EXPECT_EQ(item["size"], format_file_size(fs::file_size(merged)));
    EXPECT_EQ(json::parse(read_file(data_dir() / "history.json"))[0], item);
    for (const auto& entry : fs::directory_iterator(out_)) {
        EXPECT_EQ(entry.path(), merged) << "left behind";
    }
}

TEST_F(RealDownload, AudioExtraction) {
    ASSERT_TRUE(testing::make_clip(media_ / "song.mp4", 4));
    testing::SlowMediaServer server(media_, 256 * 1024);
    DownloadRequest r = request(server.url("song.mp4"), "audio", "mp3");
    r.quality = "128k";
    auto result = execute_download(events_, r, config_, registry_);
    ASSERT_TRUE(result) << result.error().display() << "\n" << console_text();
    const json item = history_entry();
    EXPECT_EQ(item["file_path"], (out_ / "song.mp3").string());
    EXPECT_EQ(item["format"], "mp3");
    EXPECT_TRUE(fs::exists(out_ / "song.mp3"));
    EXPECT_THAT(console_text(), ::testing::HasSubstr("[ExtractAudio] Destination:"));
}

TEST_F(RealDownload, CancellingWhileFfmpegRunsLeavesNoProcess) {
    ASSERT_TRUE(testing::make_clip(media_ / "long.mp4", 30));
    testing::SlowMediaServer server(media_, 16 * 1024);
    // A section makes yt-dlp hand the download to ffmpeg.
    DownloadRequest r = request(server.url("long.mp4"));
    r.clip_start = "0";
    r.clip_end = "25";
    auto running = std::async(std::launch::async,
                              [&] { return execute_download(events_, r, config_, registry_); });

    std::set<pid_t> tree;
    bool ffmpeg_seen = false;
    for (int i = 0; i < 600 && !ffmpeg_seen; ++i) {
        std::this_thread::sleep_for(50ms);
        std::optional<uint32_t> pid;
        {
            std::lock_guard lock(registry_->mutex);
            if (auto it = registry_->entries.find("dl-e2e"); it != registry_->entries.end()) {
                pid = it->second.pid;
            }
        }
        if (!pid) {
            continue;
        }
        tree.insert(static_cast<pid_t>(*pid));
        for (pid_t d : platform::find_descendants(static_cast<pid_t>(*pid))) {
            tree.insert(d);
            ffmpeg_seen = ffmpeg_seen || process_name(d) == "ffmpeg";
        }
    }
    ASSERT_TRUE(ffmpeg_seen) << console_text();

    ASSERT_TRUE(cancel_download(*registry_, "dl-e2e"));
    auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
    EXPECT_EQ(progress("cancelled").size(), 1u);
    for (pid_t pid : tree) {
        EXPECT_TRUE(testing::wait_until_gone(pid, 2s)) << pid << " " << process_name(pid);
    }
}

}  // namespace
}  // namespace vantrel
