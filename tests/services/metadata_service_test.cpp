/*
 * Tests how yt-dlp's JSON output becomes MediaMetadata, and the probe that produces it. The first
 * tests feed parsed documents through the from helper to metadata_from_document. They check
 * quality labels, playlist detection, field fallbacks, the compact JSON written back, the depth
 * limit and the duration text. The MetadataProbe fixture then writes a shell script named yt-dlp
 * into the data folder's bin and calls fetch_metadata with an AppConfig that each test changes
 * first. Those tests cover the argument list, failure texts, limits on output and address size,
 * the time-out, and one run of the real tool against a local server.
 */
#include "services/metadata_service.hpp"

#include <chrono>
#include <cmath>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/child_process.hpp"
#include "support/process_state.hpp"
#include "support/slow_media_server.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using ::testing::ElementsAre;

// Every parsing test goes through here. The default address matters only where a test checks the
// url field or the written JSON.
MediaMetadata from(const char* document, std::string_view url = "https://x") {
    return metadata_from_document(json::parse(document), url);
}

TEST(MetadataFields, QualityLabels) {
    // Heights are deduplicated and sorted from highest to lowest, behind a leading best-quality
    // entry. The audio format has no height and adds nothing. Only the named sizes get a suffix:
    // 1080 gets FHD and 720 gets HD, while 360 has none.
    EXPECT_THAT(from(R"({"formats":[{"height":1080},{"height":720},{"height":1080},
                        {"height":360},{"format_id":"audio"}]})")
                    .resolutions,
                ElementsAre("Best Quality (En İyi)", "1080p (FHD)", "720p (HD)", "360p"));
    // Only integer heights of zero or more count. Null, -5, the float 720.0, the string "480" and
    // the bare 7 are dropped, while 2, 1088 and 0 keep plain labels. 480 still appears once, from
    // its integer entry, and the 8K, 4K and 2K suffixes cover the other named sizes.
    EXPECT_THAT(from(R"({"formats":[{"height":2},{"height":1088},{"height":null},
                        {"height":-5},{"height":720.0},{"height":"480"},7,
                        {"height":4320},{"height":2160},{"height":1440},{"height":480},
                        {"height":240},{"height":144},{"height":0}]})")
                    .resolutions,
                ElementsAre("Best Quality (En İyi)", "4320p (8K)", "2160p (4K)", "1440p (2K)",
                            "1088p", "480p", "240p", "144p", "2p", "0p"));
    // A formats value that is an object rather than an array yields only the best-quality entry.
    EXPECT_THAT(from(R"({"formats":{"height":1080}})").resolutions,
                ElementsAre("Best Quality (En İyi)"));
}

TEST(MetadataFields, PlaylistsAndFieldTypes) {
    // A playlist keeps the url exactly as given, surrounding spaces included, and its resolutions
    // hold only the best-quality entry.
    const MediaMetadata playlist =
        from(R"({"_type":"playlist","title":"Liste","entries":[{},{},{}]})", " https://p ");
    EXPECT_TRUE(playlist.is_playlist);
    EXPECT_EQ(playlist.playlist_count, 3u);
    EXPECT_THAT(playlist.resolutions, ElementsAre("Best Quality (En İyi)"));
    EXPECT_EQ(playlist.url, " https://p ");

    // Either an entries member or a _type of playlist marks a playlist. A playlist_count is
    // present when entries is given: an empty array gives 0, and an absent one gives nullopt.
    const MediaMetadata entries_only = from(R"({"entries":[]})");
    EXPECT_TRUE(entries_only.is_playlist);
    EXPECT_EQ(entries_only.playlist_count, 0u);
    const MediaMetadata typed_only = from(R"({"_type":"playlist"})");
    EXPECT_TRUE(typed_only.is_playlist);
    EXPECT_EQ(typed_only.playlist_count, std::nullopt);

    struct Case {
        const char* document;
        std::string title, uploader, duration, thumbnail;
        std::optional<double> seconds;
    };
    // String title and thumbnail values are used as they are; any other type falls back to the
    // fixed Turkish text or to an empty thumbnail. The uploader comes from uploader, then channel,
    // then uploader_id, but a null uploader stops at the fallback instead of moving on to channel
    // (second row). Duration must be a number: 212.5 gives 03:32, the string "212" is ignored, and
    // a top-level array gives every fallback.
    const std::vector<Case> cases = {
        {R"({"title":"Klip","uploader":"Kanal","duration":212.5,"thumbnail":"https://t/1.jpg"})",
         "Klip", "Kanal", "03:32", "https://t/1.jpg", 212.5},
        {R"({"uploader":null,"channel":"C"})", "Bilinmeyen Başlık", "Bilinmeyen Kanal", "—", "",
         std::nullopt},
        {R"({"channel":"C","uploader_id":"@u"})", "Bilinmeyen Başlık", "C", "—", "", std::nullopt},
        {R"({"uploader_id":"@u","duration":"212"})", "Bilinmeyen Başlık", "@u", "—", "",
         std::nullopt},
        {R"({"title":42,"uploader":7,"duration":3600,"thumbnail":null})", "Bilinmeyen Başlık",
         "Bilinmeyen Kanal", "01:00:00", "", 3600.0},
        {R"([1,2])", "Bilinmeyen Başlık", "Bilinmeyen Kanal", "—", "", std::nullopt},
    };
    // None of these documents has entries or a playlist type, so is_playlist must stay false for
    // each row.
    for (const auto& c : cases) {
        const MediaMetadata m = from(c.document);
        EXPECT_EQ(m.title, c.title) << c.document;
        EXPECT_EQ(m.uploader, c.uploader) << c.document;
        EXPECT_EQ(m.duration, c.duration) << c.document;
        EXPECT_EQ(m.duration_seconds, c.seconds) << c.document;
        EXPECT_EQ(m.thumbnail, c.thumbnail) << c.document;
        EXPECT_FALSE(m.is_playlist) << c.document;
    }
}

TEST(MetadataFields, WrittenAsOneCompactObject) {
    const MediaMetadata m =
        from(R"({"title":"Klip","uploader":"K","duration":212,"formats":[{"height":720}]})");
    // Keys come out in a fixed order with no spaces. duration_seconds is written as a floating
    // value (212 becomes 212.0), and a missing playlist_count is written as null.
    EXPECT_EQ(media_metadata_json_text(m),
              R"({"url":"https://x","title":"Klip","uploader":"K","duration":"03:32",)"
              R"x("duration_seconds":212.0,"thumbnail":"","resolutions":["Best Quality (En İyi)",)x"
              R"x("720p (HD)"],"is_playlist":false,"playlist_count":null})x");
    // A playlist document shows the other nulls: no duration gives null seconds, and the single
    // entry is counted as 1.
    EXPECT_THAT(media_metadata_json_text(from(R"({"entries":[1]})")),
                ::testing::EndsWith(R"("duration_seconds":null,"thumbnail":"",)"
                                    R"x("resolutions":["Best Quality (En İyi)"],)x"
                                    R"("is_playlist":true,"playlist_count":1})"));
}

// A document nested deeper than any yt-dlp prints is refused before it is parsed: a million
// nested arrays fit under the output limit and would take gigabytes to parse.
TEST(MetadataFields, NestingDeeperThanTheLimitIsAJsonFailure) {
    // For depth 3 this builds {"title":"T","x":[[]]}, three levels counting the object. A depth of
    // 1 would ask for std::string(0, '['), so depth must be at least 1.
    const auto nested = [](size_t depth) {
        // The outer object is the first level.
        return R"({"title":"T","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
               "}";
    };
    // A document exactly at the limit parses normally and keeps its title.
    auto deepest = metadata_from_output(nested(kMetadataMaxDepth), "https://x");
    ASSERT_TRUE(deepest) << deepest.error().display();
    EXPECT_EQ(deepest->title, "T");
    // Both one level over the limit and a million levels give the same Json-kind text naming the
    // 64-level limit. The million case must also return quickly.
    for (size_t depth : {kMetadataMaxDepth + 1, size_t{1'000'000}}) {
        auto m = metadata_from_output(nested(depth), "https://x");
        ASSERT_FALSE(m) << depth;
        EXPECT_EQ(m.error().display(),
                  "JSON Serileştirme Hatası: Metadata JSON çözümlenemedi: JSON 64 düzeyden derin "
                  "iç içe geçiyor");
    }
    // Brackets inside strings are text, not nesting.
    auto quoted = metadata_from_output(R"({"title":")" + std::string(1000, '[') + R"("})", "u");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->title, std::string(1000, '['));
}

TEST(FormatDuration, Table) {
    // 59.9 gives 00:59 and 0.4 gives 00:00, so fractions are cut rather than rounded, and any
    // positive value prints. Zero, negatives, nullopt and NaN give the dash. Hours appear from
    // 3600 on and are not limited to two digits. The 1e30 row equals 2^64−1 seconds
    // (5124095576030431 × 3600 + 15), so oversized values are clamped to the largest 64-bit count.
    const std::vector<std::pair<std::optional<double>, std::string>> cases = {
        {59.9, "00:59"},
        {0.4, "00:00"},
        {3599, "59:59"},
        {3600, "01:00:00"},
        {360000, "100:00:00"},
        {0, "—"},
        {-5, "—"},
        {std::nullopt, "—"},
        {std::nan(""), "—"},
        {1e30, "5124095576030431:00:15"},
    };
    for (const auto& [seconds, text] : cases) {
        // value_or(-1) only labels a failing row in the output, so the nullopt row is reported as
        // -1.
        EXPECT_EQ(format_duration(seconds), text) << seconds.value_or(-1);
    }
}

// The probe against small fake yt-dlp scripts in the data folder's `bin`.
class MetadataProbe : public testing::TempDataDir {
  protected:
    // Each call rewrites the same script. The body follows a /bin/sh line, so tests pass plain
    // shell commands.
    void fake_ytdlp(const std::string& body) { fake_tool("yt-dlp", "#!/bin/sh\n" + body + "\n"); }
    // The ten-second default keeps a broken script from hanging a test; the hang test passes a
    // much shorter limit.
    Result<MediaMetadata> probe(std::string_view url, std::chrono::milliseconds limit = 10s) {
        return fetch_metadata(url, config_, limit);
    }
    // Default settings that each test changes before probing; only cookie and proxy settings show
    // up in the arguments.
    AppConfig config_;
};

TEST_F(MetadataProbe, ArgumentsEndWithTheAddressAfterOptionEnd) {
    const fs::path args = root() / "args.txt";
    // The script writes each argument it receives on its own line to args.txt, then prints a
    // minimal JSON object so the probe succeeds.
    fake_ytdlp("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args.string() +
               "'\necho '{\"title\":\"T\"}'");
    config_.cookies_mode = "file";
    config_.cookies_path = "/c.txt";
    config_.cookies_browser = "firefox";
    config_.proxy = "socks5://127.0.0.1:1";
    config_.speed_limit = "1M";  // no other setting reaches the probe
    // An address that starts with dashes must still arrive as the address. It comes after the --
    // marker, so yt-dlp cannot take it as an option, and the url field keeps it unchanged.
    auto m = probe("--exec=touch /tmp/owned");
    ASSERT_TRUE(m) << m.error().display();
    EXPECT_EQ(m->title, "T");
    EXPECT_EQ(m->url, "--exec=touch /tmp/owned");
    // The fixed options come first. In file mode, --cookies with the path follows, and
    // cookies_browser is ignored. Then comes the proxy; speed_limit adds nothing.
    EXPECT_EQ(read_file(args),
              "--ignore-config\n--dump-single-json\n--no-warnings\n--skip-download\n"
              "--flat-playlist\n--cookies\n"
              "/c.txt\n--proxy\nsocks5://127.0.0.1:1\n--\n--exec=touch /tmp/owned\n");

    // Browser mode switches to --cookies-from-browser with the browser name, and an empty proxy
    // drops --proxy entirely.
    config_.cookies_mode = "browser";
    config_.proxy = "";
    ASSERT_TRUE(probe("https://x"));
    EXPECT_EQ(read_file(args),
              "--ignore-config\n--dump-single-json\n--no-warnings\n--skip-download\n"
              "--flat-playlist\n--cookies-from-browser\nfirefox\n--\nhttps://x\n");
}

TEST_F(MetadataProbe, Failures) {
    // A non-zero exit turns stderr into the network error text, without the trailing newline.
    fake_ytdlp("printf 'ERROR: [generic] Unsupported URL: x\\n' >&2; exit 1");
    EXPECT_EQ(probe("https://x").error().display(),
              "Ağ Hatası: Medya bilgisi çekilemedi: ERROR: [generic] Unsupported URL: x");

    // Exiting with success but printing nothing is a JSON failure, not empty metadata.
    fake_ytdlp("exit 0");
    auto empty = probe("https://x");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind(), AppError::Kind::Json);
    EXPECT_THAT(empty.error().display(),
                ::testing::StartsWith("JSON Serileştirme Hatası: Metadata JSON çözümlenemedi: "));

    // Text after the JSON object also fails parsing, so the output must be exactly one document.
    fake_ytdlp("echo '{\"title\":1} trailing'");
    EXPECT_EQ(probe("https://x").error().kind(), AppError::Kind::Json);

    // Without execute permission the start itself fails, and the system's reason text ends the
    // process error.
    write_file(data_dir() / "bin" / "yt-dlp", "not executable");
    fs::permissions(data_dir() / "bin" / "yt-dlp", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(probe("https://x").error().display(),
              "Süreç Hatası: yt-dlp çalıştırılamadı: Permission denied");
}

// Output far beyond any real answer is not read to its end: a title of 50 MB would reach the
// page whole, and error output of that size would become the error text.
TEST_F(MetadataProbe, OutputIsReadOnlyUpToItsLimit) {
    // This produces 50,000,000 'a' bytes, above the 32 MiB (33,554,432 bytes) limit named in the
    // expected text.
    const std::string fifty_mb = "head -c 50000000 /dev/zero | tr '\\0' a";
    struct Case {
        std::string script;
        std::string display;
    };
    const std::string too_big =
        "Süreç Hatası: yt-dlp çıktısı 32 MiB sınırını aştı, medya bilgisi okunmadı";
    // The limit applies alike to stdout in the first row and to stderr of a failing run in the
    // second. In the third row, one million bytes is under the limit, so it is read. The text is
    // then cut: 'ERROR: ' takes 7 of the kMetadataErrorTextBytes bytes, 'e' fills the rest, and an
    // ellipsis is appended.
    const Case cases[] = {
        {"printf '{\"title\":\"'; " + fifty_mb + "; printf '\"}'", too_big},
        {fifty_mb + " >&2; exit 1", too_big},
        // Under the limit, the error text is still cut to a sane length.
        {"printf 'ERROR: '>&2; head -c 1000000 /dev/zero | tr '\\0' e >&2; exit 1",
         "Ağ Hatası: Medya bilgisi çekilemedi: ERROR: " +
             std::string(kMetadataErrorTextBytes - 7, 'e') + "…"},
    };
    for (const Case& c : cases) {
        fake_ytdlp(c.script);
        auto m = probe("https://x");
        ASSERT_FALSE(m) << c.script;
        EXPECT_EQ(m.error().display(), c.display) << c.script;
    }
}

// An address that yt-dlp could not be given as one argument is refused as invalid input, and
// nothing is started.
TEST_F(MetadataProbe, AnAddressLongerThanOneArgumentIsRefusedBeforeTheStart) {
    // The script touches this marker when it runs, so the marker shows whether a process was
    // started.
    const fs::path ran = root() / "ran";
    fake_ytdlp("touch '" + ran.string() + "'; echo '{\"title\":\"T\"}'");
    const std::string longest = "https://x/" + std::string(platform::kMaxArgumentBytes - 10, 'a');
    auto fits = probe(longest);
    ASSERT_TRUE(fits) << fits.error().display();
    EXPECT_EQ(fits->url, longest);
    // The marker is removed so the refused case below can show the script never ran again.
    fs::remove(ran);

    auto refused = probe(longest + "a");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(),
              "Geçersiz Girdi: Bağlantı çok uzun (131072 bayt): bir bağlantı en fazla 131071 bayt "
              "olabilir");
    EXPECT_FALSE(fs::exists(ran));
}

TEST_F(MetadataProbe, HangEndsWithTheTimeOutAndLeavesNoProcess) {
    const fs::path pids = root() / "pids.txt";
    // The script records its own pid, starts a sleep in the background, records that pid too, and
    // waits. The time-out must therefore end both the shell and its child.
    fake_ytdlp("echo $$ > '" + pids.string() + "'\nsleep 60 &\necho $! >> '" + pids.string() +
               "'\nwait");
    const auto before = std::chrono::steady_clock::now();
    // The 500 ms limit keeps the test short. The 10 s bound shows the probe returns long before
    // the 60-second sleep would end.
    auto m = probe("https://x", 500ms);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().display(),
              "Ağ Hatası: Medya bilgisi alma işlemi zaman aşımına uğradı (30 saniye)");
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    std::ifstream in(pids);
    int count = 0;
    // Each recorded process must be gone. The count of two shows the script got far enough to
    // start the sleep before it was stopped.
    for (std::string pid; std::getline(in, pid); ++count) {
        EXPECT_TRUE(testing::wait_until_gone(static_cast<pid_t>(std::stol(pid)))) << pid;
    }
    EXPECT_EQ(count, 2);
}

// This runs the actual yt-dlp against a local HTTP server with the production time limit. The
// title is the file name without its extension, and a single file is not a playlist.
TEST_F(MetadataProbe, RealYtdlpOnLoopback) {
    const fs::path media = root() / "media";
    fs::create_directories(media);
    ASSERT_TRUE(testing::make_clip(media / "clip.mp4", 3));
    testing::SlowMediaServer server(media, 1 << 20);
    auto m = probe(server.url("clip.mp4"), kMetadataTimeLimit);
    ASSERT_TRUE(m) << m.error().display();
    EXPECT_EQ(m->title, "clip");
    EXPECT_EQ(m->url, server.url("clip.mp4"));
    EXPECT_FALSE(m->is_playlist);
    EXPECT_EQ(m->resolutions.front(), "Best Quality (En İyi)");
}

}  // namespace
}  // namespace vantrel
