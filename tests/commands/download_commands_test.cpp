/*
 * Drives start_download and cancel_download through a CommandTable against fake yt-dlp shell
 * scripts. The fixture builds one AppState whose download folder is root/out, and a table that
 * reports to a shared RecordingEmitter. start() runs start_download on its own thread because the
 * call returns only when the download ends or is refused. running() waits for the script's
 * "running" log line before a test cancels. The tests cover argument rejections, cancellation, a
 * stopped clip versus a stopped live recording, refusal of a second download of the same file, and
 * six simultaneous presses that must launch exactly one process.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "support/eventually.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

class DownloadCommands : public testing::TempDataDir {
  protected:
    // The base SetUp runs first so that root() exists. The state is built before the table, which
    // is given the state and the emitter.
    void SetUp() override {
        TempDataDir::SetUp();
        AppConfig config;
        config.download_dir = (root() / "out").string();
        state_ = std::make_unique<AppState>(config);
        table_ = std::make_unique<CommandTable>(*state_, events_);
    }
    // The table is destroyed before the base TearDown removes the temporary folders.
    void TearDown() override {
        table_.reset();
        TempDataDir::TearDown();
    }

    // A yt-dlp that notes each start in `starts` and runs until it is interrupted.
    void fake_waiting_ytdlp() {
        // The INT trap makes a cancel end the script with status 1. Each launch appends one line
        // to the starts file, which starts() then counts.
        fake_tool("yt-dlp", "#!/bin/sh\ntrap 'exit 1' INT\necho started >> '" +
                                (root() / "starts").string() +
                                "'\necho running\nwhile :; do sleep 0.05; done\n");
    }
    // Counts newline characters, one per launch; returns 0 when no script has started yet.
    int starts() const {
        return fs::exists(root() / "starts")
                   ? static_cast<int>(std::ranges::count(read_file(root() / "starts"), '\n'))
                   : 0;
    }
    // The request is moved into the lambda so the worker thread owns its copy; the future becomes
    // ready when the download ends or is refused.
    std::future<CommandAnswer> start(json request) {
        return std::async(std::launch::async, [this, request = std::move(request)] {
            return table_->call("start_download", json{{"request", request}});
        });
    }
    // True once a download-log event for this id carries the text "running", meaning the script is
    // up and can be cancelled.
    bool running(const std::string& id) {
        return events_.wait_for("download-log", [&](const json& payload) {
            return payload["id"] == id && payload["text"] == "running";
        });
    }
    // The answer to `request`, which a refusal gives at once; a download that starts instead is
    // cancelled, so that a failing test ends.
    std::string answer_or_cancel(const json& request) {
        // A refusal arrives well within 10 seconds. If the answer is still pending and the
        // download runs, it is cancelled so that get() below returns rather than hanging.
        auto answer = start(request);
        if (answer.wait_for(10s) != std::future_status::ready && running(request["id"])) {
            (void)table_->call("cancel_download", json{{"id", request["id"]}});
        }
        const CommandAnswer got = answer.get();
        // Success and error are flattened into one string so a single EXPECT_EQ compares both.
        return got ? *got : got.error();
    }
    // Parses each recorded payload and matches its id member; a refused request must leave no
    // event with its id.
    bool emitted_for(const std::string& id) const {
        for (const auto& e : events_.events()) {
            if (json::parse(e.payload).value("id", "") == id) {
                return true;
            }
        }
        return false;
    }

    testing::RecordingEmitter events_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<CommandTable> table_;
};

// These are rejected by the table before any process starts. 2.5 is refused as a u32, the numeric
// id is refused as a non-string, and an unknown id gives the not-found error.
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

// The request is passed positionally as a 14-element array: id, url, media_type, format and
// quality, then nine nulls.
TEST_F(DownloadCommands, StartAndCancelThroughTheTable) {
    fake_tool("yt-dlp",
              "#!/bin/sh\ntrap 'exit 1' INT\necho running\nwhile :; do sleep 0.05; done\n");

    const json request = json::parse(R"({"request":["dl-7","https://example.com/v","video","mp4",
        "best",null,null,null,null,null,null,null,null,null]})");
    // The lambda captures request by reference, which holds because get() is called before request
    // goes out of scope.
    auto started =
        std::async(std::launch::async, [&] { return table_->call("start_download", request); });
    ASSERT_TRUE(events_.wait_for("download-log",
                                 [](const json& payload) { return payload["text"] == "running"; }));
    // A successful cancel answers "null", and the blocked start then answers with the cancellation
    // error.
    EXPECT_EQ(table_->call("cancel_download", json{{"id", "dl-7"}}), "null");
    EXPECT_EQ(started.get().error(), "İşlem kullanıcı tarafından iptal edildi");

    // Swapping in a script that exits 0 and reusing id dl-7 shows that a cancelled download no
    // longer blocks its id.
    fake_tool("yt-dlp", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(table_->call("start_download", request), "null");
}

// ffmpeg writes a clip (a section of a video) as it writes a live recording, with the same
// status lines; only a stream that yt-dlp judges live is a recording. A stopped clip leaves the
// folder as it was and adds no history entry; a stopped recording is kept and listed.
TEST_F(DownloadCommands, AStoppedClipIsNoRecording) {
    const fs::path out = root() / "out";
    // The script takes its output folder from the directory part of its third argument. It names
    // clip.mp4 as the destination, writes clip.mp4.part, prints an ffmpeg status line and
    // "running", then waits to be interrupted.
    const std::string ffmpeg_like = R"(
OUT=$(dirname "$3")
printf '[download] Destination: %s/clip.mp4\n' "$OUT"
printf 'what ffmpeg wrote' > "$OUT/clip.mp4.part"
echo 'frame=   47 fps=0.0 q=-1.0 size=      33kB time=00:00:01.90 bitrate= 142.3kbits/s speed=3.7x'
echo running
trap 'exit 1' INT
while :; do sleep 0.05; done
)";
    const json request = {{"id", "dl-clip"},       {"url", "https://example.com/v"},
                          {"media_type", "video"}, {"format", "mp4"},
                          {"quality", "best"},     {"clip_start", "0"},
                          {"clip_end", "12"}};
    // Both rounds send the same request; they differ only in the metadata line that marks the
    // stream live.
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "live stream" : "clip");
        events_.clear();
        // The folder, the history file and the events are reset each round so the live round sees
        // nothing left from the clip round; earlier.mp4 is a user file that must survive both.
        fs::remove_all(out);
        fs::create_directories(out);
        write_file(out / "earlier.mp4", "the user's");
        fs::remove(data_dir() / "history.json");
        fake_tool("yt-dlp", std::string("#!/bin/sh\n") +
                                (live ? "echo \"[MetadataParser] Parsed live_recording from "
                                        "'%(is_live)s': 'True'\"\n"
                                      : "") +
                                ffmpeg_like);
        auto answer = start(request);
        ASSERT_TRUE(running("dl-clip"));
        EXPECT_EQ(table_->call("cancel_download", json{{"id", "dl-clip"}}), "null");
        EXPECT_EQ(answer.get().error(), "İşlem kullanıcı tarafından iptal edildi");

        // Collects the status of every download-progress event in the order emitted.
        std::vector<std::string> statuses;
        for (const auto& e : events_.named("download-progress")) {
            statuses.push_back(json::parse(e.payload)["status"]);
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(out)) {
            left.push_back(entry.path().filename().string());
        }
        std::ranges::sort(left);
        // For a clip the .part file is removed and no history is written. For a live stream the
        // partial output is kept as clip.mp4 and one history entry is recorded.
        if (!live) {
            EXPECT_EQ(statuses, (std::vector<std::string>{"downloading", "cancelled"}));
            EXPECT_EQ(left, std::vector<std::string>{"earlier.mp4"});
            EXPECT_FALSE(fs::exists(data_dir() / "history.json"));
            continue;
        }
        EXPECT_EQ(statuses, (std::vector<std::string>{"live_recording", "cancelled"}));
        EXPECT_EQ(left, (std::vector<std::string>{"clip.mp4", "earlier.mp4"}));
        EXPECT_EQ(read_file(out / "clip.mp4"), "what ffmpeg wrote");
        EXPECT_EQ(json::parse(read_file(data_dir() / "history.json")).size(), 1u);
    }
}

// A minimal valid request with no download_dir, so the fixture's root/out folder applies.
json video_request(const std::string& id, const std::string& url) {
    return {
        {"id", id}, {"url", url}, {"media_type", "video"}, {"format", "mp4"}, {"quality", "best"}};
}

TEST_F(DownloadCommands, ASecondDownloadOfTheSameFileIsRefusedWhileTheFirstRuns) {
    fake_waiting_ytdlp();
    fs::create_directories(root() / "out");
    // The link lets a folder reached through a symlink count as the same folder.
    fs::create_directory_symlink(root() / "out", root() / "out-link");
    const std::string url = "https://example.com/v";
    auto first = start(video_request("first", url));
    ASSERT_TRUE(running("first"));

    // The same address, folder, media type and format, however written; the quality does not
    // change the file's name.
    const std::string refused =
        "Geçersiz Girdi: Bu bağlantı aynı klasöre aynı biçimde zaten indiriliyor, ikinci bir "
        "indirme başlatılmadı: " +
        url;
    // The surrounding space and tab are trimmed from the URL, and a different quality still maps
    // to the same file.
    json same_quality_changed = video_request("r1", " " + url + "\t");
    same_quality_changed["quality"] = "720p";
    json folder_with_slash = video_request("r2", url);
    folder_with_slash["download_dir"] = (root() / "out").string() + "/";
    json folder_with_dots = video_request("r3", url);
    folder_with_dots["download_dir"] = (root() / "out" / ".." / "out").string();
    json folder_through_link = video_request("r4", url);
    folder_through_link["download_dir"] = (root() / "out-link").string();
    // The media type and format as yt-dlp is asked for them: any type but "audio" is a video,
    // and a format that is no plain extension is "mp4".
    json format_with_space = video_request("r5", url);
    format_with_space["format"] = "mp4 ";
    json type_capitalised = video_request("r6", url);
    type_capitalised["media_type"] = "Video";
    json type_unknown = video_request("r7", url);
    type_unknown["media_type"] = "clip";
    for (const json& request :
         {same_quality_changed, folder_with_slash, folder_with_dots, folder_through_link,
          format_with_space, type_capitalised, type_unknown}) {
        // Each duplicate gets the refusal text naming the URL, and no events, because no download
        // was started for it.
        EXPECT_EQ(answer_or_cancel(request), refused) << request.dump();
        EXPECT_FALSE(emitted_for(request["id"])) << request.dump();
    }
    // Seven refusals leave the first script as the only launch.
    EXPECT_EQ(starts(), 1);

    // Another format, media type, folder or address is another file and starts beside it.
    json other_format = video_request("o1", url);
    other_format["format"] = "mkv";
    json audio = video_request("o2", url);
    audio["media_type"] = "audio";
    json other_folder = video_request("o3", url);
    other_folder["download_dir"] = (root() / "elsewhere").string();
    for (const json& request :
         {other_format, audio, other_folder, video_request("o4", url + "?t=1")}) {
        const std::string id = request["id"];
        auto other = start(request);
        ASSERT_TRUE(running(id)) << request.dump();
        EXPECT_EQ(table_->call("cancel_download", json{{"id", id}}), "null");
        EXPECT_EQ(other.get().error(), "İşlem kullanıcı tarafından iptal edildi");
    }

    // Once the first has ended, its file may be downloaded again.
    EXPECT_EQ(table_->call("cancel_download", json{{"id", "first"}}), "null");
    EXPECT_EQ(first.get().error(), "İşlem kullanıcı tarafından iptal edildi");
    fake_tool("yt-dlp", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(table_->call("start_download", json{{"request", same_quality_changed}}), "null");
}

// Six presses for the same URL, folder, type and format arrive together; exactly one may launch a
// process.
TEST_F(DownloadCommands, PressesAtTheSameMomentStartOneWriter) {
    fake_waiting_ytdlp();
    std::vector<std::future<CommandAnswer>> presses;
    for (int i = 0; i < 6; ++i) {
        presses.push_back(start(video_request("p" + std::to_string(i), "https://example.com/v")));
    }
    // Five are refused at once; the one that started runs until it is cancelled.
    (void)testing::eventually([&] {
        return std::ranges::count_if(presses, [](const std::future<CommandAnswer>& p) {
                   return p.wait_for(0s) == std::future_status::ready;
               }) == 5;
    });
    for (size_t i = 0; i < presses.size(); ++i) {
        const std::string id = "p" + std::to_string(i);
        // Only the still-pending press, once it is running, is cancelled; the refused ones are
        // already ready and are skipped.
        if (presses[i].wait_for(0s) != std::future_status::ready && running(id)) {
            EXPECT_EQ(table_->call("cancel_download", json{{"id", id}}), "null");
        }
    }
    std::vector<std::string> answers;
    for (auto& press : presses) {
        const CommandAnswer answer = press.get();
        answers.push_back(answer ? *answer : answer.error());
    }
    // One launch, one cancellation answer and five duplicate refusals account for all six presses.
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(std::ranges::count(answers, "İşlem kullanıcı tarafından iptal edildi"), 1);
    EXPECT_EQ(std::ranges::count_if(answers,
                                    [](const std::string& a) {
                                        return a.find("zaten indiriliyor") != std::string::npos;
                                    }),
              5);
}

}  // namespace
}  // namespace vantrel
