// The download engine against Debian's real yt-dlp and ffmpeg, with media generated here and
// served slowly on 127.0.0.1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "exit_sweep.hpp"
#include "platform/child_process.hpp"
#include "services/dependency_service.hpp"
#include "services/downloader_service.hpp"
#include "services/metadata_service.hpp"
#include "support/eventually.hpp"
#include "support/live_hls_server.hpp"
#include "support/process_state.hpp"
#include "support/recording_emitter.hpp"
#include "support/slow_media_server.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::process_name;
using testing::start_time;

// Waits until the process that had `started` as its start time no longer runs.
bool wait_until_ended(pid_t pid, std::optional<uint64_t> started,
                      std::chrono::milliseconds limit = testing::patience()) {
    return testing::eventually(
        [&] { return !testing::process_running(pid) || start_time(pid) != started; }, limit);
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

    // The registered yt-dlp and its descendants as they are now, with their start times.
    std::map<pid_t, std::optional<uint64_t>> tree() const {
        std::map<pid_t, std::optional<uint64_t>> pids;
        std::optional<uint32_t> pid;
        {
            std::lock_guard lock(registry_->mutex);
            if (auto it = registry_->entries.find("dl-e2e"); it != registry_->entries.end()) {
                pid = it->second.pid;
            }
        }
        if (pid) {
            pids[static_cast<pid_t>(*pid)] = start_time(static_cast<pid_t>(*pid));
            for (pid_t d : platform::find_descendants(static_cast<pid_t>(*pid))) {
                pids[d] = start_time(d);
            }
        }
        return pids;
    }

    // Waits (generously, for a loaded machine) for `ready`.
    template <class Ready>
    static bool wait_for(Ready ready) {
        return testing::eventually(ready);
    }

    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A partial file in the output folder with something in it, other than the names `had`.
    std::optional<fs::path> new_partial_file(const std::set<std::string>& had = {}) const {
        std::error_code ec;
        for (fs::directory_iterator it(out_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code size_ec;
            if (name.ends_with(".part") && !had.contains(name) &&
                fs::file_size(it->path(), size_ec) > 0 && !size_ec) {
                return it->path();
            }
        }
        return std::nullopt;
    }

    // Cancels, waits for the answer and checks that the cancellation ended every process the
    // download had and wrote its log line.
    void cancel_and_check(std::future<Result<void>>& running,
                          const std::map<pid_t, std::optional<uint64_t>>& pids) {
        ASSERT_FALSE(pids.empty());
        ASSERT_TRUE(cancel_download(*registry_, "dl-e2e"));
        // The driver answers within its grace period (then it kills the tree); a hang fails
        // here, not at ctest's limit.
        ASSERT_EQ(running.wait_for(testing::patience()), std::future_status::ready);
        auto result = running.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
        EXPECT_EQ(progress("cancelled").size(), 1u);
        for (const auto& [pid, started] : pids) {
            EXPECT_TRUE(wait_until_ended(pid, started)) << pid << " " << process_name(pid);
        }
        EXPECT_THAT(read_file(data_dir() / "logs" / "vantrel.log"),
                    ::testing::HasSubstr("[WARN] [DOWNLOAD] İndirme kullanıcı tarafından iptal "
                                         "edildi [dl-e2e]: "));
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

// Converting to MP3, yt-dlp deletes the file it converted: a file of the download's own goes, but
// one the user had before the start (found "already downloaded" and converted) stays as it was.
TEST_F(RealDownload, AConversionKeepsTheFileTheUserHadAndRemovesItsOwn) {
    ASSERT_TRUE(testing::make_clip(media_ / "long.mp4", 2));
    testing::SlowMediaServer server(media_, 1 << 20);
    for (const bool had : {true, false}) {
        SCOPED_TRACE(had ? "the user had long.mp4" : "downloaded");
        events_.clear();
        fs::remove_all(out_);
        fs::create_directories(out_);
        if (had) {
            fs::copy_file(media_ / "long.mp4", out_ / "long.mp4");
        }
        auto result = execute_download(events_, request(server.url("long.mp4"), "audio", "mp3"),
                                       config_, registry_);
        ASSERT_TRUE(result) << result.error().display() << "\n" << console_text();
        EXPECT_EQ(history_entry()["file_path"], (out_ / "long.mp3").string());
        if (had) {
            EXPECT_THAT(listing(), ::testing::ElementsAre("long.mp3", "long.mp4"))
                << console_text();
            EXPECT_TRUE(read_file(out_ / "long.mp4") == read_file(media_ / "long.mp4"))
                << "the user's file changed";
        } else {
            EXPECT_THAT(listing(), ::testing::ElementsAre("long.mp3")) << console_text();
        }
    }
}

// Two downloads into one folder, the name of one file the start of the other's: stopping the
// first leaves the second's partial file alone, and the second finishes.
TEST_F(RealDownload, StoppingADownloadLeavesANeighboursPartialFile) {
    ASSERT_TRUE(testing::make_clip(media_ / "v.mp4", 6));
    fs::copy_file(media_ / "v.mp4", media_ / "v.mp4x.mp4");
    testing::SlowMediaServer server(media_, 48 * 1024);
    DownloadRequest first = request(server.url("v.mp4"));
    DownloadRequest second = request(server.url("v.mp4x.mp4"));
    second.id = "dl-neighbour";
    auto running = std::async(std::launch::async,
                              [&] { return execute_download(events_, first, config_, registry_); });
    auto neighbour = std::async(
        std::launch::async, [&] { return execute_download(events_, second, config_, registry_); });
    std::map<pid_t, std::optional<uint64_t>> pids;
    ASSERT_TRUE(wait_for([&] {
        pids = tree();
        return fs::exists(out_ / "v.mp4.part") && fs::exists(out_ / "v.mp4x.mp4.part");
    })) << console_text();
    cancel_and_check(running, pids);
    EXPECT_TRUE(fs::exists(out_ / "v.mp4x.mp4.part"));
    auto finished = neighbour.get();
    EXPECT_TRUE(finished) << finished.error().display() << "\n" << console_text();
    EXPECT_THAT(listing(), ::testing::ElementsAre("v.mp4x.mp4")) << console_text();
}

// A yt-dlp.conf that asks to run a command, where anyone who can drop a file may put one (the
// folder the program was started from, the download folder) and in the user's configuration:
// no yt-dlp run of the program (download, details of an address, version check) obeys it.
TEST_F(RealDownload, YtdlpConfigurationFilesRunNothing) {
    ASSERT_TRUE(testing::make_clip(media_ / "clip.mp4", 1));
    testing::SlowMediaServer server(media_, 1 << 20);
    const fs::path work = root() / "work";
    const fs::path user_config = root() / "user-config";
    const std::vector<std::pair<std::string, fs::path>> places = {
        {"work", work / "yt-dlp.conf"},
        {"download", out_ / "yt-dlp.conf"},
        {"user", user_config / "yt-dlp" / "config"},
    };
    for (const auto& [name, conf] : places) {
        // "pre_process:" runs even when nothing is downloaded; the plain form after a download.
        const fs::path marker = root() / ("PWNED-" + name);
        write_file(conf, "--exec 'pre_process:touch " + marker.string() + "'\n--exec 'touch " +
                             marker.string() + "'\n");
    }
    ::setenv("XDG_CONFIG_HOME", user_config.c_str(), 1);
    const fs::path started_in = fs::current_path();
    fs::current_path(work);

    auto downloaded =
        execute_download(events_, request(server.url("clip.mp4")), config_, registry_);
    auto probed = fetch_metadata(server.url("clip.mp4"), config_, kMetadataTimeLimit);
    const BinaryCheck version = check_binary("yt-dlp");
    fs::current_path(started_in);
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_TRUE(downloaded) << downloaded.error().display() << "\n" << console_text();
    EXPECT_TRUE(probed) << probed.error().display();
    EXPECT_TRUE(version.installed);
    for (const auto& [name, conf] : places) {
        EXPECT_FALSE(fs::exists(root() / ("PWNED-" + name))) << conf;
    }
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

    std::set<pid_t> seen;
    const bool ffmpeg_seen = testing::eventually([&] {
        bool ffmpeg = false;
        for (const auto& [pid, started] : tree()) {
            seen.insert(pid);
            ffmpeg = ffmpeg || process_name(pid) == "ffmpeg";
        }
        return ffmpeg;
    });
    ASSERT_TRUE(ffmpeg_seen) << console_text();

    ASSERT_TRUE(cancel_download(*registry_, "dl-e2e"));
    auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
    EXPECT_EQ(progress("cancelled").size(), 1u);
    for (pid_t pid : seen) {
        EXPECT_TRUE(testing::wait_until_gone(pid)) << pid << " " << process_name(pid);
    }
}

// A section of a video is written by ffmpeg as a live recording is, but it is no recording:
// stopped, it leaves the folder as it was and adds no history entry.
TEST_F(RealDownload, AStoppedClipIsNoRecording) {
    ASSERT_TRUE(testing::make_clip(media_ / "long.mp4", 30));
    testing::SlowMediaServer server(media_, 16 * 1024);
    DownloadRequest r = request(server.url("long.mp4"));
    r.clip_start = "0";
    r.clip_end = "12";
    auto running = std::async(std::launch::async,
                              [&] { return execute_download(events_, r, config_, registry_); });
    // An ffmpeg status row, and something of the clip on disk.
    const auto ffmpeg_rows = [&] {
        size_t rows = progress("live_recording").size();
        for (const json& row : progress("downloading")) {
            rows += row["speed"].get<std::string>().ends_with("bits/s") ? 1 : 0;
        }
        return rows;
    };
    std::map<pid_t, std::optional<uint64_t>> pids;
    ASSERT_TRUE(wait_for([&] {
        pids = tree();
        return ffmpeg_rows() > 0 && new_partial_file().has_value();
    })) << console_text();
    cancel_and_check(running, pids);

    EXPECT_TRUE(progress("live_recording").empty()) << console_text();
    EXPECT_THAT(listing(), ::testing::IsEmpty()) << console_text();
    EXPECT_FALSE(fs::exists(data_dir() / "history.json"));
    EXPECT_THAT(read_file(data_dir() / "logs" / "vantrel.log"),
                ::testing::Not(::testing::HasSubstr("Canlı yayın kaydı korundu")));
}

// A cancelled download leaves nothing of itself in the user's folder: neither its partial file
// nor, for a merge, the finished file of the first format.
TEST_F(RealDownload, CancellingRemovesTheDownloadsPartialFiles) {
    ASSERT_TRUE(testing::make_clip(media_ / "clip.mp4", 8));
    ASSERT_TRUE(testing::make_split_hls(media_ / "clip.mp4", "pair"));
    struct Case {
        const char* file;
        size_t bytes_per_second;
        size_t destinations_before_cancel;  // "Destination:" lines seen before the cancel
    };
    const Case cases[] = {
        {"clip.mp4", 32 * 1024, 1},
        {"pair.m3u8", 64 * 1024, 2},  // the video is done and the audio is on its way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        events_.clear();
        fs::remove_all(out_);
        testing::SlowMediaServer server(media_, c.bytes_per_second);
        auto running = std::async(std::launch::async, [&] {
            return execute_download(events_, request(server.url(c.file)), config_, registry_);
        });
        std::map<pid_t, std::optional<uint64_t>> pids;
        ASSERT_TRUE(wait_for([&] {
            const std::string text = console_text();
            size_t seen = 0;
            for (size_t at = text.find("Destination:"); at != std::string::npos;
                 at = text.find("Destination:", at + 1)) {
                ++seen;
            }
            pids = tree();
            return seen >= c.destinations_before_cancel && !progress("downloading").empty() &&
                   fs::exists(out_) && !fs::is_empty(out_);
        })) << console_text();
        cancel_and_check(running, pids);
        EXPECT_THAT(listing(), ::testing::IsEmpty()) << console_text();
    }
}

// Stopped while ffmpeg converts or merges, a download leaves the folder as it found it: no cut-off
// file that the next run would take for a finished one, no per-format files, no thumbnail. The
// next run of the same address then gives the whole file, and a run after that, which finds the
// file already there, records it in the history by its path.
TEST_F(RealDownload, StoppedDuringPostProcessingLeavesTheFolderAsItFoundIt) {
    const int seconds = 20;
    ASSERT_TRUE(testing::make_clip(media_ / "song.mp4", seconds));
    ASSERT_TRUE(testing::make_clip(media_ / "clip.mp4", seconds));
    ASSERT_TRUE(testing::make_split_hls(media_ / "clip.mp4", "pair"));
    // A page whose video has a poster, so yt-dlp writes a thumbnail to embed after the merge.
    const std::vector<std::string> poster = {
        "-v",        "error", "-f",
        "lavfi",     "-i",    "testsrc",
        "-frames:v", "1",     (media_ / "poster.jpg").string()};
    ASSERT_TRUE(platform::run_and_collect("ffmpeg", poster, 60s)->status.success());
    write_file(media_ / "page.html",
               "<html><head><title>Poster Page</title></head><body><video poster=\"poster.jpg\">"
               "<source src=\"pair.m3u8\" type=\"application/x-mpegURL\"></video></body></html>");
    testing::SlowMediaServer server(media_, 8 * 1024 * 1024);
    config_.embed_thumbnail = true;
    config_.add_metadata = true;

    struct Case {
        const char* name;
        DownloadRequest request;
        const char* post_processing;  // the console line that shows ffmpeg at work
        std::string written;          // what ffmpeg writes meanwhile
    };
    const Case cases[] = {
        {"audio extraction", request(server.url("song.mp4"), "audio", "mp3"),
         "[ExtractAudio] Destination:", "song.mp3"},
        {"merge", request(server.url("page.html")), "[Merger] Merging formats into",
         "Poster Page (1).temp.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out_);
        fs::create_directories(out_);
        write_file(out_ / "notes.txt", "the user's own");
        // The real ffmpeg, reading its inputs at their own pace, so the conversion or merge lasts
        // as long as the media and the stop reliably comes in the middle of it.
        fake_tool("ffmpeg", R"(#!/bin/sh
n=$#
for a in "$@"; do
  [ "$a" = -i ] && set -- "$@" -re
  set -- "$@" "$a"
done
shift $n
exec /usr/bin/ffmpeg "$@"
)");
        fake_tool("ffprobe", "#!/bin/sh\nexec /usr/bin/ffprobe \"$@\"\n");
        events_.clear();
        auto running = std::async(std::launch::async, [&] {
            return execute_download(events_, c.request, config_, registry_);
        });
        std::map<pid_t, std::optional<uint64_t>> pids;
        ASSERT_TRUE(wait_for([&] {
            pids = tree();
            return console_text().find(c.post_processing) != std::string::npos &&
                   fs::exists(out_ / c.written);
        })) << console_text();
        cancel_and_check(running, pids);
        EXPECT_THAT(listing(), ::testing::ElementsAre("notes.txt")) << console_text();

        fs::remove(data_dir() / "bin" / "ffmpeg");
        fs::remove(data_dir() / "bin" / "ffprobe");
        for (const char* run : {"again", "once more"}) {
            SCOPED_TRACE(run);
            events_.clear();
            auto result = execute_download(events_, c.request, config_, registry_);
            ASSERT_TRUE(result) << result.error().display() << "\n" << console_text();
            const json item = history_entry();
            const fs::path file = item["file_path"].get<std::string>();
            ASSERT_TRUE(fs::is_regular_file(file)) << console_text();
            EXPECT_EQ(file.parent_path(), out_);
            EXPECT_EQ(item["title"], file.filename().string());
            EXPECT_EQ(item["size"], format_file_size(fs::file_size(file)));
            const std::vector<std::string> probe_args = {
                "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file.string()};
            auto probe = platform::run_and_collect("ffprobe", probe_args, 60s);
            ASSERT_TRUE(probe && probe->status.success());
            EXPECT_NEAR(std::atof(probe->out.c_str()), seconds, 1.0) << probe->out;
        }
        EXPECT_THAT(console_text(), ::testing::HasSubstr("has already been downloaded"));
    }
}

// yt-dlp's generic extractor cannot tell that a loopback stream is live; this marks it live, as
// a site's own extractor does, so yt-dlp records it with ffmpeg.
constexpr const char* kLiveYtdlp =
    "#!/bin/sh\nexec /usr/bin/yt-dlp --parse-metadata 'title:(?P<is_live>.+)' \"$@\"\n";

// A recording's name: the stream's title, then the local date and time it started.
constexpr const char* kRecordingName =
    "live [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\\.mp4";

// Stopping a live recording keeps what was recorded, playable, whether the stream still flows
// (ffmpeg finishes the file) or has stalled (the tree is killed after the grace).
TEST_F(RealDownload, StoppingALiveRecordingKeepsAPlayableFile) {
    fake_tool("yt-dlp", kLiveYtdlp);
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "stalled" : "streaming");
        events_.clear();
        fs::remove_all(out_);
        // Both cases serve the segments the first one encoded.
        testing::LiveHlsServer stream(media_ / "live");
        ASSERT_TRUE(stream.ready());
        auto running = std::async(std::launch::async, [&] {
            return execute_download(events_, request(stream.url()), config_, registry_);
        });
        std::map<pid_t, std::optional<uint64_t>> pids;
        bool ffmpeg = false;
        ASSERT_TRUE(wait_for([&] {
            pids = tree();
            ffmpeg = std::any_of(pids.begin(), pids.end(),
                                 [](const auto& p) { return process_name(p.first) == "ffmpeg"; });
            return ffmpeg && !progress("live_recording").empty() && new_partial_file();
        })) << console_text();
        if (stall) {
            stream.stall();
        }
        cancel_and_check(running, pids);

        const std::vector<std::string> left = listing();
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left) << "\n" << console_text();
        const fs::path kept = out_ / left[0];
        // Under its final name, the title followed by the recording's start, however it ended.
        EXPECT_THAT(left[0], ::testing::MatchesRegex(kRecordingName));
        EXPECT_THAT(read_file(data_dir() / "logs" / "vantrel.log"),
                    ::testing::HasSubstr("Canlı yayın kaydı korundu [dl-e2e]: " + kept.string()));
        const std::vector<std::string> probe_args = {
            "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", kept.string()};
        auto probe = platform::run_and_collect("ffprobe", probe_args, testing::patience());
        ASSERT_TRUE(probe);
        EXPECT_TRUE(probe->status.success()) << probe->err << "\n" << console_text();
        EXPECT_GT(std::atof(probe->out.c_str()), 0.0) << probe->out;
    }
}

// A recording writes a file of its own: files of earlier recordings of the same stream (a
// finished one, a partial one that a stall left) are neither taken for it, nor written over,
// renamed or removed, however the new one ends: stopped while it records, stopped after its
// stream stalled, or stopped before ffmpeg wrote anything.
TEST_F(RealDownload, ARecordingLeavesTheFilesOfEarlierOnesAlone) {
    fake_tool("yt-dlp", kLiveYtdlp);
    enum class Stop { Recording, Stalled, AtOnce };
    struct Case {
        const char* had;
        Stop stop;
    };
    const Case cases[] = {
        {"live.mp4", Stop::Recording},
        {"live.mp4.part", Stop::Stalled},
        {"live.mp4.part", Stop::AtOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.had) + " " + std::to_string(static_cast<int>(c.stop)));
        events_.clear();
        fs::remove_all(out_);
        fs::remove(data_dir() / "history.json");
        const std::string earlier = std::string("an earlier recording: ") + c.had;
        write_file(out_ / c.had, earlier);
        testing::LiveHlsServer stream(media_ / "live");
        ASSERT_TRUE(stream.ready());
        auto running = std::async(std::launch::async, [&] {
            return execute_download(events_, request(stream.url()), config_, registry_);
        });
        std::map<pid_t, std::optional<uint64_t>> pids;
        ASSERT_TRUE(wait_for([&] {
            pids = tree();
            if (running.wait_for(0s) == std::future_status::ready) {
                return true;  // answered without recording: fails below
            }
            return c.stop == Stop::AtOnce ? console_text().find("Destination:") != std::string::npos
                                          : new_partial_file({c.had}).has_value();
        })) << console_text();
        ASSERT_NE(running.wait_for(0s), std::future_status::ready)
            << "answered before it was stopped\n"
            << console_text();
        if (c.stop == Stop::Stalled) {
            stream.stall();
        }
        cancel_and_check(running, pids);

        EXPECT_EQ(read_file(out_ / c.had), earlier);
        EXPECT_THAT(read_file(data_dir() / "logs" / "vantrel.log"),
                    ::testing::Not(::testing::HasSubstr("İndirme başarıyla tamamlandı")));
        EXPECT_TRUE(events_.named("download-complete").empty());
        std::vector<std::string> left = listing();
        std::erase(left, std::string(c.had));
        const json history = fs::exists(data_dir() / "history.json")
                                 ? json::parse(read_file(data_dir() / "history.json"))
                                 : json::array();
        if (c.stop == Stop::AtOnce && left.empty()) {
            EXPECT_TRUE(history.empty()) << history.dump();
            continue;  // ffmpeg wrote nothing: there is no recording to keep
        }
        // The recording, kept under a name of its own, playable, and in the history.
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left) << "\n" << console_text();
        EXPECT_THAT(left[0], ::testing::MatchesRegex(kRecordingName));
        ASSERT_EQ(history.size(), 1u) << history.dump();
        EXPECT_EQ(history[0]["file_path"], (out_ / left[0]).string());
        const std::vector<std::string> probe_args = {
            "-v",  "error",   "-show_entries",          "format=duration",
            "-of", "csv=p=0", (out_ / left[0]).string()};
        auto probe = platform::run_and_collect("ffprobe", probe_args, testing::patience());
        ASSERT_TRUE(probe);
        EXPECT_TRUE(probe->status.success()) << probe->err << "\n" << console_text();
    }
}

// Quitting while a recording runs (the window closed, SIGTERM, a restart for an update) stops
// it as the stop button does: by the time the exit sweep returns, the recording is on disk,
// playable, in the history, and the download is logged as stopped, not as failed.
TEST_F(RealDownload, QuittingWhileRecordingKeepsTheRecording) {
    fake_tool("yt-dlp", kLiveYtdlp);
    AppState state(config_);
    testing::LiveHlsServer stream(media_ / "live");
    ASSERT_TRUE(stream.ready());
    auto running = std::async(std::launch::async, [&] {
        return execute_download(events_, request(stream.url()), config_, state.active_processes);
    });
    ASSERT_TRUE(wait_for([&] {
        return !progress("live_recording").empty() && new_partial_file().has_value();
    })) << console_text();

    run_exit_sweep(&state);

    ASSERT_EQ(running.wait_for(0s), std::future_status::ready) << console_text();
    const auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
    const std::string log = read_file(data_dir() / "logs" / "vantrel.log");
    EXPECT_THAT(log, ::testing::HasSubstr("[WARN] [DOWNLOAD] İndirme kullanıcı tarafından iptal "
                                          "edildi [dl-e2e]: "));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("İndirme süreci başarısız oldu")));
    const std::vector<std::string> left = listing();
    ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left) << "\n" << console_text();
    EXPECT_THAT(left[0], ::testing::MatchesRegex(kRecordingName));
    const json history = json::parse(read_file(data_dir() / "history.json"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["file_path"], (out_ / left[0]).string());
    const std::vector<std::string> probe_args = {
        "-v",  "error",   "-show_entries",          "format=duration",
        "-of", "csv=p=0", (out_ / left[0]).string()};
    auto probe = platform::run_and_collect("ffprobe", probe_args, testing::patience());
    ASSERT_TRUE(probe);
    EXPECT_GT(std::atof(probe->out.c_str()), 0.0) << probe->err;
}

// "HH:MM:SS.xx", ffmpeg's time= of a status line, in seconds.
std::optional<double> clock_seconds(const std::string& text) {
    int h = 0;
    int m = 0;
    double s = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%lf", &h, &m, &s) != 3) {
        return std::nullopt;
    }
    return h * 3600.0 + m * 60.0 + s;
}

// A stalled stream holds ffmpeg in its read through the interrupt, so it is killed after the
// grace: the recording keeps what ffmpeg had received before the stall only if ffmpeg wrote it
// through. A low-rate stream shows the loss, since seconds of it fit in ffmpeg's output buffer;
// the runs repeat because the loss depended on where the stall met ffmpeg's writes.
TEST_F(RealDownload, StoppingAStalledRecordingKeepsWhatWasReceived) {
    fake_tool("yt-dlp", kLiveYtdlp);
    testing::LiveHlsServer stream(media_ / "low", 150, testing::LiveHlsServer::Rate::Low);
    ASSERT_TRUE(stream.ready());
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        events_.clear();
        fs::remove_all(out_);
        fs::remove(data_dir() / "history.json");
        stream.resume();
        auto running = std::async(std::launch::async, [&] {
            return execute_download(events_, request(stream.url()), config_, registry_);
        });
        // However this run is left (a failed wait, an exception), the recording is stopped
        // before `running` waits for its end, which would otherwise never come.
        struct StopRecording {
            ActiveProcesses& registry;
            std::future<Result<void>>& running;
            ~StopRecording() {
                while (running.valid() && running.wait_for(100ms) != std::future_status::ready) {
                    (void)cancel_download(registry, "dl-e2e");
                }
            }
        } const stop{*registry_, running};
        // The time ffmpeg reports as recorded, from its last status line.
        const auto recorded = [&] {
            const auto rows = progress("live_recording");
            return rows.empty()
                       ? 0.0
                       : clock_seconds(rows.back()["eta"].get<std::string>()).value_or(0.0);
        };
        std::map<pid_t, std::optional<uint64_t>> pids;
        ASSERT_TRUE(wait_for([&] {
            pids = tree();
            return recorded() >= 4.0;
        })) << console_text();
        stream.stall();
        const double before_stop = recorded();
        cancel_and_check(running, pids);

        const std::vector<std::string> left = listing();
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left) << "\n" << console_text();
        const fs::path kept = out_ / left[0];
        EXPECT_THAT(left[0], ::testing::MatchesRegex(kRecordingName));
        const std::vector<std::string> probe_args = {
            "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", kept.string()};
        auto probe = platform::run_and_collect("ffprobe", probe_args, 60s);
        ASSERT_TRUE(probe);
        EXPECT_TRUE(probe->status.success()) << probe->err << "\n" << console_text();
        // The last status line may come up to half a second before the stall; what ffmpeg still
        // held to interleave audio with video is under a second of the stream.
        EXPECT_GE(std::atof(probe->out.c_str()), before_stop - 1.5)
            << probe->out << " " << fs::file_size(kept) << " bytes";
        EXPECT_EQ(read_file(data_dir() / "logs" / "vantrel.log").find("hiçbir şey kaydedilmedi"),
                  std::string::npos);
        // What was kept is in the history, where the user looks for it.
        ASSERT_TRUE(fs::exists(data_dir() / "history.json"));
        const json history = json::parse(read_file(data_dir() / "history.json"));
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0]["file_path"], kept.string());
        EXPECT_NE(history[0]["size"], "—");
    }
}

}  // namespace
}  // namespace vantrel
