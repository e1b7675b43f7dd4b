#include "services/downloader_service.hpp"

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/child_process.hpp"
#include "services/logger_service.hpp"
#include "support/eventually.hpp"
#include "support/process_state.hpp"
#include "support/recording_emitter.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RecordingEmitter;
using ::testing::StartsWith;

// Drives execute_download against small fake yt-dlp scripts in the data folder's `bin`, which
// the lookup tries first. A script finds the output folder in its third argument.
class Downloader : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        out_ = root() / "out";
        fs::create_directories(out_);
        config_.download_dir = out_.string();
        config_.cookies_mode = "none";
    }

    // The script gets $OUT (the output folder, from "-o") and $ARGS (a file with its arguments).
    void fake_ytdlp(const std::string& body) {
        fake_tool("yt-dlp", "#!/bin/sh\nOUT=$(dirname \"$3\")\nARGS='" +
                                (root() / "args.txt").string() +
                                "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGS\"\n" +
                                body + "\n");
    }

    DownloadRequest request(std::string id = "dl-1") const {
        DownloadRequest r;
        r.id = std::move(id);
        r.url = "https://example.com/watch?v=1";
        r.media_type = "video";
        r.format = "mp4";
        r.quality = "best";
        return r;
    }

    Result<void> run(const DownloadRequest& r) {
        return execute_download(events_, r, config_, registry_);
    }

    std::future<Result<void>> run_async(DownloadRequest r) {
        return std::async(std::launch::async, [this, r] { return run(r); });
    }

    // The pid of the registered download, once yt-dlp has started.
    std::optional<uint32_t> wait_for_pid(const std::string& id) {
        std::optional<uint32_t> pid;
        (void)testing::eventually([&] {
            std::lock_guard lock(registry_->mutex);
            auto it = registry_->entries.find(id);
            pid = it != registry_->entries.end() ? it->second.pid : std::nullopt;
            return pid.has_value();
        });
        return pid;
    }

    bool wait_for_log_line(const std::string& text) {
        return events_.wait_for("download-log",
                                [&](const json& payload) { return payload["text"] == text; });
    }

    bool registered(const std::string& id) {
        std::lock_guard lock(registry_->mutex);
        return registry_->entries.contains(id);
    }

    // "level text" of every console line, in order.
    std::vector<std::string> console() const {
        std::vector<std::string> lines;
        for (const auto& e : events_.named("download-log")) {
            const json m = json::parse(e.payload);
            lines.push_back(m["level"].get<std::string>() + " " + m["text"].get<std::string>());
        }
        return lines;
    }

    std::vector<std::string> progress() const {
        std::vector<std::string> rows;
        for (const auto& e : events_.named("download-progress")) {
            rows.push_back(e.payload);
        }
        return rows;
    }

    std::string log_file() const { return read_file(data_dir() / "logs" / "vantrel.log"); }

    std::vector<std::string> received_args() const {
        std::vector<std::string> args;
        std::istringstream in(read_file(root() / "args.txt"));
        for (std::string line; std::getline(in, line);) {
            args.push_back(line);
        }
        return args;
    }

    static void age(const fs::path& file, std::chrono::seconds by) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - by);
    }

    fs::path out_;
    AppConfig config_;
    RecordingEmitter events_;
    std::shared_ptr<ActiveProcesses> registry_ = std::make_shared<ActiveProcesses>();
};

// What yt-dlp prints when it judges the stream live: the download is a recording.
const std::string kLiveLine =
    R"(echo "[MetadataParser] Parsed live_recording from '%(is_live)s': 'True'")";

const std::string kCancelledRow =
    R"({"id":"dl-1","percent":0.0,"speed":"—","downloaded_bytes":"—","total_bytes":"—","eta":"—",)"
    R"("status":"cancelled","message":"İptal edildi"})";

TEST_F(Downloader, LinesBecomeEventsAndASuccessIsRecorded) {
    // Progress rewritten with "\r" as yt-dlp does on a pipe, an ffmpeg status line (of no live
    // stream: yt-dlp did not judge it live), a stray byte
    // that must not stop the reader, and a merge that replaces the announced intermediate file.
    fake_ytdlp(R"(
printf '[download] Destination: %s/Clip.f137.mp4\n' "$OUT"
printf '\r[download]  45.3%% of ~ 120.50MiB at 2.10MiB/s ETA 00:40\r[download] 100%% of 120.50MiB at 2.10MiB/s ETA 00:00\n'
printf 'frame=1 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s speed=1x\r'
printf 'bad \377 byte\n'
printf '[Merger] Merging formats into "%s/Clip.mp4"\n' "$OUT"
head -c 1600 /dev/zero > "$OUT/Clip.mp4"
printf 'WARNING: careful\n HTTP Error 404\n ERROR indented\n[ExtractAudio] x\n'
)");
    ASSERT_TRUE(run(request()));

    const std::string dest = (out_ / "Clip.mp4").string();
    EXPECT_THAT(
        console(),
        ElementsAre("info ▶ Başlatıldı: https://example.com/watch?v=1",
                    // The template names a live recording by its start, which varies.
                    AllOf(StartsWith("accent Komut: yt-dlp --ignore-config -o " + out_.string() +
                                     "/%(fulltitle,title)s%(live_recording& "),
                          EndsWith("|)s.%(ext)s --parse-metadata "
                                   "%(is_live)s:^(?P<live_recording>(?!False$|NA$).+)? "
                                   "-f bv*[ext=mp4]+ba[ext=m4a]/bv*+ba/b "
                                   "--merge-output-format mp4 --keep-video --embed-thumbnail "
                                   "--add-metadata --concurrent-fragments 4 -i --downloader-args "
                                   "ffmpeg_o:-flush_packets 1 -- https://example.com/watch?v=1")),
                    "info [download] Destination: " + (out_ / "Clip.f137.mp4").string(),
                    "info [download]  45.3% of ~ 120.50MiB at 2.10MiB/s ETA 00:40",
                    "info [download] 100% of 120.50MiB at 2.10MiB/s ETA 00:00",
                    "info frame=1 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s speed=1x",
                    "info bad \xEF\xBF\xBD byte",
                    "accent [Merger] Merging formats into \"" + dest + "\"",
                    "warn WARNING: careful", "error  HTTP Error 404", "info  ERROR indented",
                    "accent [ExtractAudio] x", "success ✅ İndirme ve dönüştürme tamamlandı!"));
    EXPECT_THAT(
        progress(),
        ElementsAre(
            R"({"id":"dl-1","percent":45.3,"speed":"2.10MiB/s","downloaded_bytes":"45.3%","total_bytes":"120.50MiB","eta":"00:40","status":"downloading","message":null})",
            R"({"id":"dl-1","percent":100.0,"speed":"2.10MiB/s","downloaded_bytes":"100.0%","total_bytes":"120.50MiB","eta":"00:00","status":"processing","message":null})",
            R"({"id":"dl-1","percent":0.0,"speed":"838.9kbits/s","downloaded_bytes":"1024kB","total_bytes":"1024kB","eta":"00:00:10.00","status":"downloading","message":null})",
            R"({"id":"dl-1","percent":100.0,"speed":"Tamamlandı","downloaded_bytes":"100%","total_bytes":"Tamamlandı","eta":"00:00","status":"completed","message":"İndirme başarıyla tamamlandı!"})"));

    const auto complete = events_.named("download-complete");
    ASSERT_EQ(complete.size(), 1u);
    const json item = json::parse(complete[0].payload);
    EXPECT_EQ(item["title"], "Clip.mp4");
    EXPECT_EQ(item["file_path"], dest);
    EXPECT_EQ(item["size"], "2 KB");
    EXPECT_EQ(item["format"], "mp4");
    EXPECT_EQ(item["status"], "completed");
    EXPECT_THAT(item["date"].get<std::string>(),
                ::testing::MatchesRegex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}"));
    const json history = json::parse(read_file(data_dir() / "history.json"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0], item);
    EXPECT_THAT(log_file(), HasSubstr("[INFO] [DOWNLOAD] İndirme başarıyla tamamlandı [dl-1]: "
                                      "Clip.mp4 (2 KB) -> " +
                                      dest));
    EXPECT_FALSE(registered("dl-1"));
}

TEST_F(Downloader, SuccessWithoutDestinationRecordsTheAddress) {
    fake_ytdlp("echo done");
    DownloadRequest r = request();
    r.url = " https://example.com/x ";  // accepted trimmed; kept as sent everywhere else
    ASSERT_TRUE(run(r));
    const json item = json::parse(events_.named("download-complete").at(0).payload);
    EXPECT_EQ(item["title"], " https://example.com/x ");
    EXPECT_EQ(item["url"], " https://example.com/x ");
    EXPECT_EQ(item["size"], "—");
    EXPECT_EQ(item["file_path"], "");
    EXPECT_EQ(console().front(), "info ▶ Başlatıldı:  https://example.com/x ");
    EXPECT_EQ(received_args().back(), " https://example.com/x ");
    EXPECT_THAT(log_file(), HasSubstr("İndirme başlatıldı [dl-1]: https://example.com/x\n"));
}

// The id comes from the page as it is; its lines at the start and at the end stay one line.
TEST_F(Downloader, AnIdWithALineFeedForgesNoLogLine) {
    const std::string forged = "[2026-01-01 00:00:00] [ERROR] [APP] sahte";
    fake_ytdlp("exit 0");
    ASSERT_TRUE(run(request("a\n" + forged)));
    fake_ytdlp("exit 1");
    ASSERT_FALSE(run(request("b\n" + forged)));
    const std::string text = log_file();
    EXPECT_THAT(text, ::testing::Not(HasSubstr("\n" + forged)));
    EXPECT_THAT(text, HasSubstr("İndirme başlatıldı [a\\n" + forged + "]"));
    EXPECT_THAT(text, HasSubstr("İndirme süreci başarısız oldu [b\\n" + forged + "]"));
}

// A file that is already in the folder is the download's file: the history entry names it, with
// its size, so the history tab can open it.
TEST_F(Downloader, AFileAlreadyThereIsTheDestination) {
    write_file(out_ / "Probe Video (1).mp4", std::string(1600, 'x'));
    fake_ytdlp(R"(
printf '[info] Writing video thumbnail 0 to: %s/Probe Video (1).jpg\n' "$OUT"
printf '[download] %s/Probe Video (1).mp4 has already been downloaded\n' "$OUT"
printf '[Metadata] Adding metadata to "%s/Probe Video (1).mp4"\n' "$OUT")");
    ASSERT_TRUE(run(request()));
    const json item = json::parse(events_.named("download-complete").at(0).payload);
    EXPECT_EQ(item["file_path"], (out_ / "Probe Video (1).mp4").string());
    EXPECT_EQ(item["title"], "Probe Video (1).mp4");
    EXPECT_EQ(item["size"], "2 KB");

    // yt-dlp's wording when the name cannot be printed names no file.
    events_.clear();
    fake_ytdlp("echo '[download] The file has already been downloaded'");
    ASSERT_TRUE(run(request()));
    const json unnamed = json::parse(events_.named("download-complete").at(0).payload);
    EXPECT_EQ(unnamed["file_path"], "");
    EXPECT_EQ(unnamed["title"], "https://example.com/watch?v=1");
}

TEST_F(Downloader, UnsafeAddressesAreRefusedBeforeAnything) {
    fake_ytdlp("echo should not run");
    struct Case {
        std::string url;
        std::string logged;  // control characters are quoted, never written raw
    };
    const Case cases[] = {
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"ftp://example.com", "ftp://example.com"},
        {"-https://x", "-https://x"},
        {"", ""},
        {"https://x/\n[2026-01-01 00:00:00] [INFO] [SYSTEM] forged",
         "https://x/\\n[2026-01-01 00:00:00] [INFO] [SYSTEM] forged"},
        {"https://x/\r\ty", "https://x/\\r\\ty"},
        {std::string("https://x/\0y", 12), "https://x/\\x00y"},
        {"https://x/\x1b[31m", "https://x/\\x1B[31m"},
        {"https://x/\x7f", "https://x/\\x7F"},
        {"https://x/\u0085y", "https://x/\\u0085y"},
    };
    for (const Case& c : cases) {
        DownloadRequest r = request();
        r.url = c.url;
        auto result = run(r);
        ASSERT_FALSE(result) << c.url;
        EXPECT_EQ(
            result.error().display(),
            "Geçersiz Girdi: Yalnızca geçerli http:// veya https:// bağlantıları desteklenir");
        EXPECT_THAT(log_file(), HasSubstr("[WARN] [SECURITY] Geçersiz veya güvensiz URL formatı "
                                          "reddedildi: " +
                                          c.logged + "\n"));
    }
    EXPECT_THAT(log_file(), ::testing::Not(HasSubstr("\n[2026-01-01")));

    // An address of megabytes is quoted by a short prefix: it must not rotate the log (and
    // older lines out) or fill the diagnostics report.
    DownloadRequest huge = request();
    huge.url = "ftp://" + std::string(10'000'000, 'a');
    ASSERT_FALSE(run(huge));
    EXPECT_LT(fs::file_size(data_dir() / "logs" / "vantrel.log"), 4096u);
    EXPECT_THAT(log_file(), HasSubstr("reddedildi: ftp://aaaa"));
    EXPECT_THAT(log_file(), HasSubstr("aaaa…\n"));

    EXPECT_TRUE(events_.events().empty());
    EXPECT_FALSE(fs::exists(root() / "args.txt"));
    DownloadRequest bare = request();
    bare.url = "http://";
    EXPECT_TRUE(run(bare));
}

// The log quotes an address (and an id) by a prefix, so a download of a long address makes no
// line of a hundred kilobytes; an address longer than yt-dlp's command line can carry in one
// argument is refused before anything starts.
TEST_F(Downloader, LongAddressesAreQuotedInTheLogAndTooLongOnesRefused) {
    const std::string base = "https://example.com/";
    const std::string longest = base + std::string(platform::kMaxArgumentBytes - base.size(), 'a');
    const std::string id(100'000, 'i');
    const std::string quoted_id = std::string(kLogQuoteBytes, 'i') + "…";
    const std::string quoted_url = longest.substr(0, kLogQuoteBytes) + "…";
    for (const char* script : {"exit 0", "exit 1"}) {
        fake_ytdlp(script);
        DownloadRequest r = request(id);
        r.url = longest;
        (void)run(r);
        EXPECT_EQ(received_args().back(), longest);  // yt-dlp gets it whole
    }
    const std::string text = log_file();
    EXPECT_LT(text.size(), 8192u);
    EXPECT_EQ(log_count("İndirme başlatıldı [" + quoted_id + "]: " + quoted_url + "\n"), 2);
    // Without a file name the title is the address.
    EXPECT_EQ(
        log_count("İndirme başarıyla tamamlandı [" + quoted_id + "]: " + quoted_url + " (—) -> \n"),
        1);
    EXPECT_EQ(log_count("İndirme süreci başarısız oldu [" + quoted_id + "]: " + quoted_url + "\n"),
              1);

    fs::remove(root() / "args.txt");
    events_.clear();
    DownloadRequest too_long = request();
    too_long.url = longest + "a";
    auto refused = run(too_long);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(),
              "Geçersiz Girdi: Bağlantı çok uzun (131072 bayt): bir bağlantı en fazla 131071 bayt "
              "olabilir");
    EXPECT_FALSE(fs::exists(root() / "args.txt"));
    EXPECT_TRUE(events_.events().empty());
    EXPECT_EQ(log_file(), text);
}

TEST_F(Downloader, FailureCleansOnlyThisDownloadsRecentPartialFiles) {
    fake_ytdlp(R"(
printf '[download] Destination: %s/Clip.f137.mp4\n' "$OUT"
for f in Clip.f137.mp4.part Clip.f137.mp4.ytdl Clip.f137.mp4.temp Clip.f137.mp4.PART Old.mp4.part; do
  : > "$OUT/$f"
done
echo 'ERROR: unable to download' >&2
exit 1)");
    write_file(out_ / "Other.mp4.part", "another download's");
    write_file(out_ / "Clip.f137.mp4.old.part", "");  // written before: old by the time it ends
    age(out_ / "Clip.f137.mp4.old.part", 601s);
    auto result = run(request());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "İndirme Hatası: İndirme süreci başarısız çıkış yaptı");
    EXPECT_FALSE(fs::exists(out_ / "Clip.f137.mp4.part"));
    EXPECT_FALSE(fs::exists(out_ / "Clip.f137.mp4.ytdl"));
    EXPECT_FALSE(fs::exists(out_ / "Clip.f137.mp4.temp"));
    EXPECT_TRUE(fs::exists(out_ / "Clip.f137.mp4.PART"));
    EXPECT_TRUE(fs::exists(out_ / "Other.mp4.part"));
    EXPECT_TRUE(fs::exists(out_ / "Clip.f137.mp4.old.part"));
    EXPECT_EQ(progress().back(),
              R"({"id":"dl-1","percent":0.0,"speed":"—","downloaded_bytes":"—","total_bytes":"—",)"
              R"("eta":"—","status":"error","message":"İndirme işleminde hata oluştu"})");
    EXPECT_EQ(console().back(), "error ❌ İndirme işleminde bir hata oluştu.");
    EXPECT_THAT(console(), ::testing::Contains("error ERROR: unable to download"));
    EXPECT_THAT(log_file(), HasSubstr("[ERROR] [DOWNLOAD] İndirme süreci başarısız oldu [dl-1]: "
                                      "https://example.com/watch?v=1"));
    EXPECT_TRUE(events_.named("download-complete").empty());
    EXPECT_FALSE(registered("dl-1"));
}

// A failure takes only the recent partial files of what this download announced, matched by the
// whole file name, that are regular files and were not in the folder before the start.
TEST_F(Downloader, AFailureRemovesOnlyItsOwnPartialFiles) {
    write_file(root() / "outside.txt", "elsewhere");
    write_file(out_ / "Clip.mp4.temp", "there before");
    fs::create_symlink(root() / "outside.txt", out_ / "Clip.mp4.ytdl");
    fake_ytdlp(R"(
printf '[download] Destination: %s/Clip.mp4\n' "$OUT"
: > "$OUT/Clip.mp4.part"; : > "$OUT/Clip.mp4.part-Frag2"; : > "$OUT/Clip.mp4.part-Frag3.part"
printf 'theirs' > "$OUT/Clip.mp4x.mp4.part"
ln -s "$OUT/../outside.txt" "$OUT/Clip.mp4.part-Frag1"
exit 1)");
    ASSERT_FALSE(run(request()));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(out_)) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"Clip.mp4.temp", "Clip.mp4.ytdl", "Clip.mp4x.mp4.part",
                                           "Clip.mp4.part-Frag1"}));
    EXPECT_EQ(read_file(out_ / "Clip.mp4.temp"), "there before");
    EXPECT_EQ(read_file(root() / "outside.txt"), "elsewhere");
}

// yt-dlp keeps what its post-processing started from (the formats of a merge, the file audio
// was extracted from); the driver removes those files that are the download's own once the file
// made of them is there, whichever way the download ends. Subtitles stay beside the file, and so
// does anything the user had before the start.
TEST_F(Downloader, FilesThatPostProcessingConsumedGoUnlessTheUserHadThem) {
    const std::string merged_one = R"(
echo '[download] Downloading item 1 of 2'
printf '[download] Destination: %s/One.f1.mp4\n' "$OUT"; : > "$OUT/One.f1.mp4"
printf '[download] Destination: %s/One.f2.m4a\n' "$OUT"; : > "$OUT/One.f2.m4a"
printf '[Merger] Merging formats into "%s/One.mp4"\n' "$OUT"; : > "$OUT/One.mp4"
echo '[download] Downloading item 2 of 2')";
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;
        std::string body;
        const char* end;  // "exit 0", "exit 1", or "" to wait for the cancellation
        std::set<std::string> left;
    };
    const Case cases[] = {
        {"merged, one format the user's",
         {{"Clip.f2.m4a", "the user's"}},
         R"(
printf '[info] Writing video subtitles to: %s/Clip.en.vtt\n' "$OUT"
printf '[download] Destination: %s/Clip.en.vtt\n' "$OUT"; : > "$OUT/Clip.en.vtt"
printf '[download] Destination: %s/Clip.f1.mp4\n' "$OUT"; : > "$OUT/Clip.f1.mp4"
printf '[download] %s/Clip.f2.m4a has already been downloaded\n' "$OUT"
printf '[Merger] Merging formats into "%s/Clip.mp4"\n' "$OUT"; : > "$OUT/Clip.mp4")",
         "exit 0",
         {"Clip.f2.m4a", "Clip.en.vtt", "Clip.mp4"}},
        {"converted from a resumed partial file",
         {{"long.m4a.part", "earlier"}},
         R"(
printf '[download] Destination: %s/long.m4a\n' "$OUT"; mv "$OUT/long.m4a.part" "$OUT/long.m4a"
printf '[ExtractAudio] Destination: %s/long.mp3\n' "$OUT"; : > "$OUT/long.mp3")",
         "exit 0",
         {"long.m4a", "long.mp3"}},
        {"a playlist failing in its second merge",
         {},
         merged_one + R"(
printf '[download] Destination: %s/Two.f1.mp4\n' "$OUT"; : > "$OUT/Two.f1.mp4"
printf '[download] Destination: %s/Two.f2.m4a\n' "$OUT"; : > "$OUT/Two.f2.m4a"
printf '[Merger] Merging formats into "%s/Two.mp4"\n' "$OUT"
echo 'ERROR: Postprocessing: Conversion failed!' >&2)",
         "exit 1",
         {"One.mp4", "Two.f1.mp4", "Two.f2.m4a"}},
        {"a playlist stopped in its second item",
         {},
         merged_one + R"(
printf '[download] Destination: %s/Two.mp4\n' "$OUT"; : > "$OUT/Two.mp4.part")",
         "",
         {"One.mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out_);
        fs::create_directories(out_);
        for (const auto& [name, content] : c.before) {
            write_file(out_ / name, content);
        }
        const std::string end =
            *c.end != '\0' ? std::string(c.end)
                           : "trap 'exit 1' INT\necho waiting\nwhile :; do sleep 0.05; done";
        fake_ytdlp(c.body + "\n" + end);
        auto running = run_async(request());
        if (*c.end == '\0') {
            ASSERT_TRUE(wait_for_log_line("waiting"));
            ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
        }
        (void)running.get();
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(out_)) {
            left.insert(entry.path().filename().string());
        }
        EXPECT_EQ(left, c.left);
        for (const auto& [name, content] : c.before) {
            if (fs::exists(out_ / name)) {
                EXPECT_EQ(read_file(out_ / name), content) << name;
            }
        }
    }
}

TEST_F(Downloader, NoDestinationMeansNothingIsCleaned) {
    fake_ytdlp("exit 2");
    write_file(out_ / "Other.mp4.part", "");
    ASSERT_FALSE(run(request()));
    EXPECT_TRUE(fs::exists(out_ / "Other.mp4.part"));
}

TEST_F(Downloader, CancelWhileLinesArriveEndsAtALineAndKeepsTheRecording) {
    // Interrupted, the recording finishes its file and says so, as yt-dlp with ffmpeg does.
    fake_ytdlp(kLiveLine + R"(
printf '[download] Destination: %s/Live.mp4\n' "$OUT"
echo 'one second of video' > "$OUT/Live.mp4.part"
echo 'frame=  25 fps= 25 size=      64kB time=00:00:01.00 bitrate= 524.3kbits/s speed=1x'
trap 'echo finishing; mv "$OUT/Live.mp4.part" "$OUT/Live.mp4"; echo done; exit 0' INT
echo recording
while :; do sleep 0.05; done)");
    auto running = run_async(request());
    ASSERT_TRUE(wait_for_pid("dl-1"));
    ASSERT_TRUE(wait_for_log_line("recording"));
    ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
    auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
    EXPECT_THAT(console(),
                ::testing::Contains("warn ⛔ İndirme kullanıcı tarafından iptal edildi."));
    EXPECT_EQ(progress().back(), kCancelledRow);
    EXPECT_TRUE(fs::exists(out_ / "Live.mp4"));  // finished, not destroyed
    EXPECT_THAT(log_file(), HasSubstr("[WARN] [DOWNLOAD] İndirme kullanıcı tarafından iptal "
                                      "edildi [dl-1]: https://example.com/watch?v=1"));
    EXPECT_FALSE(registered("dl-1"));
    EXPECT_EQ(cancel_download(*registry_, "dl-1").error().display(),
              "Bulunamadı: Aktif indirme işlemi bulunamadı");
}

TEST_F(Downloader, CancelAfterTheLastLineEndsAtTheEndOfOutput) {
    fake_ytdlp(R"(
printf '[download] Destination: %s/Clip.mp4\n' "$OUT"
: > "$OUT/Clip.mp4.part"
trap 'exit 1' INT
echo waiting
while :; do sleep 0.05; done)");
    write_file(out_ / "Other.mp4.part", "");
    auto running = run_async(request());
    ASSERT_TRUE(wait_for_log_line("waiting"));
    ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
    EXPECT_TRUE(cancel_download(*registry_, "dl-1"));  // again, while still registered
    auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "İşlem kullanıcı tarafından iptal edildi");
    EXPECT_EQ(console().back(), "info waiting");  // no console line on this end
    EXPECT_EQ(progress().back(), kCancelledRow);
    EXPECT_FALSE(fs::exists(out_ / "Clip.mp4.part"));
    EXPECT_TRUE(fs::exists(out_ / "Other.mp4.part"));
    EXPECT_THAT(log_file(), HasSubstr("[WARN] [DOWNLOAD] İndirme kullanıcı tarafından iptal "
                                      "edildi [dl-1]: https://example.com/watch?v=1"));
    EXPECT_FALSE(registered("dl-1"));
}

// The graceful interrupt makes yt-dlp print a last line, so most cancellations end at a line:
// both ends must clean the download's partial files (and a merge's finished per-format file)
// and write the log line, and neither may leave a child that ignored the interrupt.
TEST_F(Downloader, EveryCancelledEndCleansUpAndEndsTheWholeGroup) {
    struct Case {
        const char* name;
        const char* on_interrupt;  // what the fake yt-dlp does when interrupted
        std::string last_console;
    };
    const Case cases[] = {
        {"at a line", "echo \"ERROR: Interrupted by user\" >&2; exit 1",
         "warn ⛔ İndirme kullanıcı tarafından iptal edildi."},
        {"at the end of output", "exit 1", "info waiting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        fs::remove(root() / "child.pid");
        fake_ytdlp(std::string(R"(
echo '[info] clip: Downloading 1 format(s): 137+140'
printf '[download] Destination: %s/Clip.f137.mp4\n' "$OUT"
printf '[download] Destination: %s/Clip.f137.mp4\n' "$OUT"
: > "$OUT/Clip.f137.mp4"
printf '[download] Destination: %s/Clip.f140.m4a\n' "$OUT"
: > "$OUT/Clip.f140.m4a.part"; : > "$OUT/Clip.f140.m4a.ytdl"; : > "$OUT/Clip.f140.m4a.part-Frag3"
(trap '' INT; exec sleep 60 >/dev/null 2>&1) &
echo $! > "$OUT/../child.pid"
trap ')") + c.on_interrupt +
                   R"(' INT
echo waiting
while :; do sleep 0.05; done)");
        write_file(out_ / "Other.mp4.part", "another download's");
        write_file(out_ / "Clip.f137.mp4.keep", "not a partial file");
        auto running = run_async(request());
        ASSERT_TRUE(wait_for_log_line("waiting"));
        ASSERT_TRUE(fs::exists(root() / "child.pid"));
        const pid_t child = std::stoi(read_file(root() / "child.pid"));
        ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
        auto result = running.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
        EXPECT_TRUE(testing::wait_until_gone(child)) << "a child outlived the cancellation";
        EXPECT_EQ(console().back(), c.last_console);
        EXPECT_EQ(progress().back(), kCancelledRow);
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(out_)) {
            left.insert(entry.path().filename().string());
        }
        EXPECT_EQ(left, (std::set<std::string>{"Other.mp4.part", "Clip.f137.mp4.keep"}));
        EXPECT_THAT(log_file(), HasSubstr("[WARN] [DOWNLOAD] İndirme kullanıcı tarafından iptal "
                                          "edildi [dl-1]: https://example.com/watch?v=1"));
        EXPECT_FALSE(registered("dl-1"));
        fs::remove(data_dir() / "logs" / "vantrel.log");
    }
}

// A cancelled download leaves its folder as it found it: whatever it wrote goes, finished or cut
// off (a converted or merged file, per-format files, thumbnails, subtitles, post-processing
// temporaries), and whatever was there before it started stays, as do a playlist's items that
// were finished before the stop.
TEST_F(Downloader, ACancelledDownloadLeavesTheFolderAsItFoundIt) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;  // files in the folder before the start
        std::string body;                           // what the fake yt-dlp writes and prints
        std::map<std::string, std::string> left;    // the folder afterwards: names and contents
        const char* on_interrupt = "echo \"ERROR: Interrupted by user\" >&2; exit 1";
    };
    const std::map<std::string, std::string> notes = {{"notes.txt", "the user's own"}};
    const Case cases[] = {
        {"stopped while converting", notes, R"(
printf '[download] Destination: %s/long.m4a\n' "$OUT"; printf whole > "$OUT/long.m4a"
printf '[ExtractAudio] Destination: %s/long.mp3\n' "$OUT"; printf cut > "$OUT/long.mp3")",
         notes},
        {"stopped while merging", notes, R"(
printf '[info] Writing video thumbnail 0 to: %s/Clip.webp\n' "$OUT"; : > "$OUT/Clip.webp"
printf '[info] Writing video subtitles to: %s/Clip.en.vtt\n' "$OUT"; : > "$OUT/Clip.en.vtt.part"
printf '[download] Destination: %s/Clip.f137.mp4\n' "$OUT"; : > "$OUT/Clip.f137.mp4"
printf '[download] Destination: %s/Clip.f140.m4a\n' "$OUT"; : > "$OUT/Clip.f140.m4a"
printf '[Merger] Merging formats into "%s/Clip.mp4"\n' "$OUT"; : > "$OUT/Clip.temp.mp4")",
         notes},
        {"stopped while converting the thumbnail", notes, R"(
printf '[info] Writing video thumbnail 0 to: %s/Clip.webp\n' "$OUT"; : > "$OUT/Clip.webp"
printf '[download] Destination: %s/Clip.mp4\n' "$OUT"; : > "$OUT/Clip.mp4"
printf '[ThumbnailsConvertor] Converting thumbnail "%s/Clip.webp" to png\n' "$OUT"
: > "$OUT/Clip.png")",
         notes},
        {"stopped while embedding into a file that was there",
         {{"Clip.mp4", "whole"}, {"Clip.jpg", "the user's picture"}},
         R"(
printf '[download] %s/Clip.mp4 has already been downloaded\n' "$OUT"
printf '[Metadata] Adding metadata to "%s/Clip.mp4"\n' "$OUT"; : > "$OUT/Clip.temp.mp4")",
         {{"Clip.mp4", "whole"}, {"Clip.jpg", "the user's picture"}}},
        {"a resumed partial file",
         {{"Clip.mp4.part", "earlier"}},
         R"(
printf '[download] Destination: %s/Clip.mp4\n' "$OUT"; printf ' and now' >> "$OUT/Clip.mp4.part")",
         {{"Clip.mp4.part", "earlier and now"}}},
        // Resumed and finished, it holds what the user had: the stop during post-processing
        // takes only what post-processing wrote.
        {"a file finished from a partial file that was there",
         {{"Clip.mp4.part", "earlier"}},
         R"(
printf '[download] Destination: %s/Clip.mp4\n' "$OUT"; printf ' and now' >> "$OUT/Clip.mp4.part"
mv "$OUT/Clip.mp4.part" "$OUT/Clip.mp4"
printf '[Metadata] Adding metadata to "%s/Clip.mp4"\n' "$OUT"; : > "$OUT/Clip.temp.mp4")",
         {{"Clip.mp4", "earlier and now"}}},
        // Another download's partial file whose name starts with this download's file name.
        {"a neighbour's partial file",
         notes,
         R"(
printf '[download] Destination: %s/v.mp4\n' "$OUT"; : > "$OUT/v.mp4.part"
printf 'theirs' > "$OUT/v.mp4x.mp4.part")",
         {{"notes.txt", "the user's own"}, {"v.mp4x.mp4.part", "theirs"}}},
        // Another download of the same address has just finished the file.
        {"a file that appeared meanwhile",
         {},
         R"(
printf whole > "$OUT/Clip.mp4"
printf '[download] %s/Clip.mp4 has already been downloaded\n' "$OUT")",
         {{"Clip.mp4", "whole"}}},
        {"a playlist",
         notes,
         R"(
echo '[download] Downloading item 1 of 2'
printf '[download] Destination: %s/One.mp4\n' "$OUT"; printf whole > "$OUT/One.mp4"
echo '[download] Downloading item 2 of 2'
printf '[download] Destination: %s/Two.mp4\n' "$OUT"; : > "$OUT/Two.mp4.part")",
         {{"notes.txt", "the user's own"}, {"One.mp4", "whole"}}},
        // Lines not yet read when the cancellation is noticed still tell what was written.
        {"a file announced as it stops", notes, "", notes,
         R"(printf "[download] Destination: %s/Late.mp4\n" "$OUT"; : > "$OUT/Late.mp4.part"; exit 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        fs::remove_all(out_);
        fs::create_directories(out_);
        for (const auto& [name, content] : c.before) {
            write_file(out_ / name, content);
        }
        fake_ytdlp(c.body + "\ntrap '" + c.on_interrupt +
                   "' INT\necho waiting\nwhile :; do sleep 0.05; done");
        auto running = run_async(request());
        ASSERT_TRUE(wait_for_log_line("waiting"));
        ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
        auto result = running.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
        std::map<std::string, std::string> left;
        for (const auto& entry : fs::directory_iterator(out_)) {
            left[entry.path().filename().string()] = read_file(entry.path());
        }
        EXPECT_EQ(left, c.left);
    }
}

// A live stream is a recording: stopping it keeps its file, under its final name even when
// yt-dlp could not finish it, says where it is and puts it in the history as a finished
// download's entry, while the download still ends as stopped. A file with nothing in it is no
// recording.
TEST_F(Downloader, AStoppedLiveRecordingIsKeptAndInTheHistoryUnlessEmpty) {
    const fs::path file = out_ / "Live.mp4.part";
    const fs::path kept = out_ / "Live.mp4";
    for (const std::string recorded : {"", "recorded"}) {
        SCOPED_TRACE(recorded.empty() ? "empty" : "recorded");
        events_.clear();
        fs::remove(data_dir() / "logs" / "vantrel.log");
        fake_ytdlp(kLiveLine + R"(
printf '[download] Destination: %s/Live.mp4\n' "$OUT"
printf ')" + recorded +
                   R"(' > "$OUT/Live.mp4.part"
echo 'frame=  125 fps= 40 q=-1.0 size=     202kB time=00:00:05.01 bitrate= 330.1kbits/s speed=1.6x'
trap 'exit 1' INT
while :; do sleep 0.05; done)");
        auto running = run_async(request());
        ASSERT_TRUE(wait_for_pid("dl-1"));
        ASSERT_TRUE(wait_for_log_line(
            "frame=  125 fps= 40 q=-1.0 size=     202kB time=00:00:05.01 bitrate= 330.1kbits/s "
            "speed=1.6x"));
        ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
        auto result = running.get();
        EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
        EXPECT_EQ(progress().back(), kCancelledRow);
        EXPECT_TRUE(events_.named("download-complete").empty());

        if (recorded.empty()) {
            EXPECT_FALSE(fs::exists(file));
            EXPECT_THAT(log_file(),
                        HasSubstr("[WARN] [DOWNLOAD] Canlı yayın kaydında hiçbir şey kaydedilmedi "
                                  "[dl-1]: " +
                                  file.string() + " (boş dosya silindi)\n"));
            EXPECT_THAT(log_file(), Not(HasSubstr("korundu")));
            EXPECT_EQ(console().back(), "warn ⚠ Hiçbir şey kaydedilmedi: " + file.string());
            EXPECT_FALSE(fs::exists(data_dir() / "history.json"));
            continue;
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(read_file(kept), "recorded");
        EXPECT_THAT(log_file(), HasSubstr("[INFO] [DOWNLOAD] Canlı yayın kaydı korundu [dl-1]: " +
                                          kept.string() + "\n"));
        EXPECT_EQ(console().back(), "info 💾 Kayıt korundu: " + kept.string());
        ASSERT_TRUE(fs::exists(data_dir() / "history.json"));
        const json history = json::parse(read_file(data_dir() / "history.json"));
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0]["id"], "dl-1");
        EXPECT_EQ(history[0]["title"], "Live.mp4");
        EXPECT_EQ(history[0]["url"], "https://example.com/watch?v=1");
        EXPECT_EQ(history[0]["format"], "mp4");
        EXPECT_EQ(history[0]["size"], "8 B");
        EXPECT_EQ(history[0]["file_path"], kept.string());
        EXPECT_EQ(history[0]["status"], "completed");
    }
}

// A partial recording never takes the name of a file that has it: it then stays as it is.
TEST_F(Downloader, AKeptRecordingNeverTakesTheNameOfAFileThatHasIt) {
    fake_ytdlp(kLiveLine + R"(
printf '[download] Destination: %s/Live.mp4\n' "$OUT"
printf 'recorded' > "$OUT/Live.mp4.part"
printf 'written meanwhile' > "$OUT/Live.mp4"
echo recording
trap 'exit 1' INT
while :; do sleep 0.05; done)");
    auto running = run_async(request());
    ASSERT_TRUE(wait_for_log_line("recording"));
    ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
    EXPECT_EQ(running.get().error().kind(), AppError::Kind::Cancelled);
    EXPECT_EQ(read_file(out_ / "Live.mp4"), "written meanwhile");
    EXPECT_EQ(read_file(out_ / "Live.mp4.part"), "recorded");
    const json history = json::parse(read_file(data_dir() / "history.json"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["file_path"], (out_ / "Live.mp4.part").string());
}

// A live recording that yt-dlp ends with success is complete only when it recorded something
// into a file of its own: a file it found in the folder, or an empty one, is not a recording.
TEST_F(Downloader, ALiveRecordingThatRecordedNothingIsNotComplete) {
    write_file(out_ / "Live.mp4", "an earlier recording");
    const std::vector<std::string> scripts = {
        R"(printf '[download] %s/Live.mp4 has already been downloaded\n' "$OUT")",
        R"(printf '[download] Destination: %s/Empty.mp4\n' "$OUT"; : > "$OUT/Empty.mp4")",
        R"(printf '[download] Destination: %s/Missing.mp4\n' "$OUT")",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        events_.clear();
        fake_ytdlp(kLiveLine + "\n" + script);
        auto result = run(request());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().display(),
                  "İndirme Hatası: Canlı yayından hiçbir şey kaydedilmedi");
        EXPECT_TRUE(events_.named("download-complete").empty());
        EXPECT_THAT(console(),
                    Not(::testing::Contains("success ✅ İndirme ve dönüştürme tamamlandı!")));
        EXPECT_THAT(log_file(), Not(HasSubstr("İndirme başarıyla tamamlandı")));
        EXPECT_THAT(log_file(), HasSubstr("[WARN] [DOWNLOAD] Canlı yayın kaydında hiçbir şey "
                                          "kaydedilmedi [dl-1]: https://example.com/watch?v=1"));
        EXPECT_FALSE(fs::exists(data_dir() / "history.json"));
        EXPECT_EQ(read_file(out_ / "Live.mp4"), "an earlier recording");
    }
}

TEST_F(Downloader, AChildThatIgnoresTheInterruptIsKilledAfterTheGrace) {
    fake_ytdlp(R"(
trap '' INT
echo stubborn
sleep 60 & wait; wait)");
    auto running = run_async(request());
    ASSERT_TRUE(wait_for_log_line("stubborn"));
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
    auto result = running.get();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(result.error().kind(), AppError::Kind::Cancelled);
    EXPECT_GE(took, kCancelGrace - 1s);
    EXPECT_LT(took, kCancelGrace + 20s);
    EXPECT_FALSE(registered("dl-1"));
}

TEST_F(Downloader, RegistryEntryLivesWhileYtdlpRunsAndIdsAreNotShared) {
    fake_ytdlp("trap 'exit 1' INT\necho started\nwhile :; do sleep 0.05; done");
    EXPECT_EQ(cancel_download(*registry_, "dl-1").error().kind(), AppError::Kind::NotFound);
    auto running = run_async(request());
    const auto pid = wait_for_pid("dl-1");
    ASSERT_TRUE(pid);
    EXPECT_TRUE(fs::exists("/proc/" + std::to_string(*pid)));

    auto second = run(request());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), AppError::Kind::InvalidInput);
    EXPECT_THAT(second.error().message(), HasSubstr("dl-1"));
    EXPECT_TRUE(registered("dl-1"));  // the first one's entry is untouched

    ASSERT_TRUE(cancel_download(*registry_, "dl-1"));
    EXPECT_FALSE(running.get());
    EXPECT_FALSE(registered("dl-1"));
}

TEST_F(Downloader, StartFailureNamesTheProgram) {
    write_file(data_dir() / "bin" / "yt-dlp", "not executable");
    auto result = run(request());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "Süreç Hatası: yt-dlp başlatılamadı (" +
                                            (data_dir() / "bin" / "yt-dlp").string() +
                                            "): Permission denied");
    EXPECT_EQ(console().size(), 2u);
    EXPECT_TRUE(progress().empty());
    EXPECT_FALSE(registered("dl-1"));
}

TEST_F(Downloader, OutputFolderChoiceAndCreation) {
    fake_ytdlp("exit 0");
    DownloadRequest r = request();
    r.download_dir = (root() / "new" / "nested").string();
    ASSERT_TRUE(run(r));
    EXPECT_TRUE(fs::is_directory(root() / "new" / "nested"));
    // The folder of the output template.
    const auto folder = [&] { return fs::path(received_args()[2]).parent_path(); };
    EXPECT_EQ(folder(), root() / "new" / "nested");

    r.download_dir = "";  // a page without settings: never the file-system root
    ASSERT_TRUE(run(r));
    EXPECT_EQ(folder(), out_);

    config_.download_dir = "";
    setenv("XDG_DOWNLOAD_DIR", (root() / "xdg").c_str(), 1);
    ASSERT_TRUE(run(r));
    EXPECT_EQ(folder(), root() / "xdg");
}

TEST_F(Downloader, ProxyCredentialsAreMaskedInTheConsoleOnly) {
    fake_ytdlp("exit 0");
    config_.proxy = "http://user:hunter2@127.0.0.1:3128";
    ASSERT_TRUE(run(request()));
    EXPECT_THAT(console()[1], HasSubstr("--proxy http://***:***@127.0.0.1:3128 "));
    EXPECT_THAT(console()[1], ::testing::Not(HasSubstr("hunter2")));
    EXPECT_THAT(received_args(), ::testing::Contains(config_.proxy));
}

TEST(FormatFileSize, Table) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0 B"},          {1023, "1023 B"},        {1024, "1 KB"},
        {1600, "2 KB"},      {1048575, "1024 KB"},    {1048576, "1.0 MB"},
        {1500000, "1.4 MB"}, {1073741824, "1.00 GB"}, {5ULL << 30, "5.00 GB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(format_file_size(bytes), text) << bytes;
    }
}

}  // namespace
}  // namespace vantrel
