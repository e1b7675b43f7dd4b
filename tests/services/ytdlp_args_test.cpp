#include "services/ytdlp_args.hpp"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

using Args = std::vector<std::string>;
constexpr std::string_view kStarted = "2026-12-15 03-33-10";
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The data folder holds no ffmpeg unless a test puts one there, so the lookup gives a bare name.
class YtdlpArgs : public testing::TempDataDir {
  protected:
    static DownloadRequest video(std::string format, std::string quality) {
        DownloadRequest r;
        r.id = "dl-1";
        r.url = "https://example.com/v";
        r.media_type = "video";
        r.format = std::move(format);
        r.quality = std::move(quality);
        return r;
    }
    static DownloadRequest audio(std::string format, std::string quality) {
        DownloadRequest r = video(std::move(format), std::move(quality));
        r.media_type = "audio";
        return r;
    }
    // Everything optional off, so each case shows only its own groups.
    static AppConfig bare() {
        AppConfig c;
        c.cookies_mode = "none";
        c.embed_thumbnail = false;
        c.add_metadata = false;
        c.concurrent_fragments = 1;
        c.ignore_errors = false;
        return c;
    }
    static Args media_group(const DownloadRequest& r) {
        Args args = build_ytdlp_args(r, bare(), "/d", kStarted);
        // between the template and the keeping of consumed files, which every list has before
        // ffmpeg's write-through and "--"
        EXPECT_EQ(args.end()[-5], "--keep-video");
        return Args(args.begin() + 5, args.end() - 5);
    }
    static bool contains_run(const Args& args, const Args& run) {
        return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
    }
};

TEST_F(YtdlpArgs, DefaultSettingsExampleInOrder) {
    write_file(data_dir() / "bin" / "ffmpeg", "");
    AppConfig config;  // thumbnail and metadata on, 4 fragments, errors skipped
    config.cookies_mode = "none";
    EXPECT_THAT(
        build_ytdlp_args(video("mp4", "1080p"), config, "/home/u/Videos", kStarted),
        ElementsAre(
            "--ignore-config", "-o",
            "/home/u/Videos/%(fulltitle,title)s%(live_recording& 2026-12-15 03-33-10|)s.%(ext)s",
            "--parse-metadata", "%(is_live)s:^(?P<live_recording>(?!False$|NA$).+)?", "-f",
            "bv*[height<=1080][ext=mp4]+ba[ext=m4a]/bv*[height<=1080]+ba/b[height<=1080]/b",
            "--merge-output-format", "mp4", "--keep-video", "--embed-thumbnail", "--add-metadata",
            "--concurrent-fragments", "4", "-i", "--downloader-args", "ffmpeg_o:-flush_packets 1",
            "--ffmpeg-location", (data_dir() / "bin").string(), "--", "https://example.com/v"));
}

TEST_F(YtdlpArgs, EveryGroupInOrder) {
    DownloadRequest r = audio("opus", "192k");
    r.url = "-https://starts-with-hyphen";
    r.clip_start = " 75 ";
    r.clip_end = "90";
    r.embed_subtitles = true;
    r.embed_thumbnail = true;
    r.concurrent_fragments = 8;
    r.sponsorblock = true;
    r.playlist_start = 0;
    r.playlist_end = 12;
    AppConfig c = bare();
    c.subtitle_lang = "tr,en";
    c.add_metadata = true;
    c.sponsorblock_cats = "sponsor";
    c.cookies_mode = "browser";
    c.cookies_browser = "firefox";
    c.speed_limit = "2M";
    c.proxy = "socks5://127.0.0.1:9050";
    c.ignore_errors = true;
    EXPECT_THAT(
        build_ytdlp_args(r, c, "/d", kStarted),
        ElementsAre("--ignore-config", "-o",
                    "/d/%(fulltitle,title)s%(live_recording& 2026-12-15 03-33-10|)s.%(ext)s",
                    "--parse-metadata", "%(is_live)s:^(?P<live_recording>(?!False$|NA$).+)?", "-f",
                    "bestaudio/best", "-x", "--audio-format", "opus", "--audio-quality", "192K",
                    "--keep-video", "--download-sections", "*75-90", "--force-keyframes-at-cuts",
                    "--write-subs", "--write-auto-subs", "--embed-subs", "--sub-langs", "tr,en",
                    "--embed-thumbnail", "--add-metadata", "--concurrent-fragments", "8",
                    "--sponsorblock-remove", "sponsor", "--cookies-from-browser", "firefox",
                    "--limit-rate", "2M", "--proxy", "socks5://127.0.0.1:9050", "-i",
                    "--playlist-start", "0", "--playlist-end", "12", "--downloader-args",
                    "ffmpeg_o:-flush_packets 1", "--", "-https://starts-with-hyphen"));
}

TEST_F(YtdlpArgs, OutputTemplate) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Media\\",
         "C:\\Media/%(fulltitle,title)s%(live_recording& 2026-12-15 03-33-10|)s.%(ext)s"},
        {"/x//\\/", "/x/%(fulltitle,title)s%(live_recording& 2026-12-15 03-33-10|)s.%(ext)s"},
        {"/\\/", "/%(fulltitle,title)s%(live_recording& 2026-12-15 03-33-10|)s.%(ext)s"},
        {"", "/%(fulltitle,title)s%(live_recording& 2026-12-15 03-33-10|)s.%(ext)s"},
    };
    for (const auto& [folder, expected] : cases) {
        EXPECT_EQ(build_ytdlp_args(video("mp4", "best"), bare(), folder, kStarted)[2], expected)
            << folder;
    }
}

TEST_F(YtdlpArgs, MediaSelection) {
    const std::string mp4_2160 =
        "bv*[height<=2160][ext=mp4]+ba[ext=m4a]/bv*[height<=2160]+ba/b[height<=2160]/b";
    struct Case {
        DownloadRequest request;
        Args expected;
    };
    const std::vector<Case> cases = {
        {video("mkv", "720p"),
         {"-f", "bv*[height<=720]+ba/b[height<=720]/b", "--merge-output-format", "mkv"}},
        {video("mp4", "2160p (4K)"), {"-f", mp4_2160, "--merge-output-format", "mp4"}},
        {video("mp4", "4K"), {"-f", mp4_2160, "--merge-output-format", "mp4"}},
        {video("webm", "8k"), {"-f", "bv*+ba/b", "--merge-output-format", "webm"}},
        {video("webm", "4320p (8K)"),
         {"-f", "bv*[height<=4320]+ba/b[height<=4320]/b", "--merge-output-format", "webm"}},
        {video("webm", "1440p (2K)"),
         {"-f", "bv*[height<=1440]+ba/b[height<=1440]/b", "--merge-output-format", "webm"}},
        {video("webm", "720p or 1080p"),
         {"-f", "bv*[height<=1080]+ba/b[height<=1080]/b", "--merge-output-format", "webm"}},
        {video("mp4", "Best Quality (En İyi)"),
         {"-f", "bv*[ext=mp4]+ba[ext=m4a]/bv*+ba/b", "--merge-output-format", "mp4"}},
        {video("mp4 ", "best"),
         {"-f", "bv*[ext=mp4]+ba[ext=m4a]/bv*+ba/b", "--merge-output-format", "mp4"}},
        {video("", "best"), {"-f", "bv*+ba/b", "--merge-output-format", ""}},
        {video("MP4", "best"), {"-f", "bv*+ba/b", "--merge-output-format", "MP4"}},
        {video("mp4", "360p"),
         {"-f", "bv*[height<=360][ext=mp4]+ba[ext=m4a]/bv*[height<=360]+ba/b[height<=360]/b",
          "--merge-output-format", "mp4"}},
        {audio("mp3", "192k"),
         {"-f", "bestaudio/best", "-x", "--audio-format", "mp3", "--audio-quality", "192K"}},
        {audio("m4a", "320k"),
         {"-f", "bestaudio/best", "-x", "--audio-format", "m4a", "--audio-quality", "320K"}},
        {audio("mp3", "192K"),
         {"-f", "bestaudio/best", "-x", "--audio-format", "mp3", "--audio-quality", "0"}},
        {audio("mp3", "best"),
         {"-f", "bestaudio/best", "-x", "--audio-format", "mp3", "--audio-quality", "0"}},
        {audio("a.b", "128k"),
         {"-f", "bestaudio/best", "-x", "--audio-format", "mp4", "--audio-quality", "128K"}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(media_group(c.request), ElementsAreArray(c.expected))
            << c.request.format << " / " << c.request.quality;
    }
    DownloadRequest upper = audio("mp3", "128k");
    upper.media_type = "Audio";  // not exactly "audio": a video
    EXPECT_EQ(media_group(upper)[0], "-f");
    EXPECT_EQ(media_group(upper)[2], "--merge-output-format");
}

TEST_F(YtdlpArgs, ClipRange) {
    const std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, bool>>
        cases = {
            {"00:01:15", "00:02:45", true}, {"\u00a075\t", " 90 ", true}, {"1m", "90", false},
            {"75", std::nullopt, false},    {"75", " ", false},           {"1.5", "2", true},
        };
    for (const auto& [start, end, present] : cases) {
        DownloadRequest r = video("mp4", "best");
        r.clip_start = start;
        r.clip_end = end;
        const Args args = build_ytdlp_args(r, bare(), "/d", kStarted);
        EXPECT_EQ(std::ranges::count(args, "--download-sections"), present ? 1 : 0)
            << start.value_or("-") << " " << end.value_or("-");
    }
    DownloadRequest r = video("mp4", "best");
    r.clip_start = "00:01:15";
    r.clip_end = "00:02:45";
    EXPECT_TRUE(
        contains_run(build_ytdlp_args(r, bare(), "/d", kStarted),
                     {"--download-sections", "*00:01:15-00:02:45", "--force-keyframes-at-cuts"}));
}

TEST_F(YtdlpArgs, RequestOverridesSettings) {
    AppConfig c = bare();
    c.concurrent_fragments = 8;
    DownloadRequest r = video("mp4", "best");
    EXPECT_TRUE(
        contains_run(build_ytdlp_args(r, c, "/d", kStarted), {"--concurrent-fragments", "8"}));
    r.concurrent_fragments = 1;
    EXPECT_EQ(std::ranges::count(build_ytdlp_args(r, c, "/d", kStarted), "--concurrent-fragments"),
              0);

    c.sponsorblock_remove = false;
    c.sponsorblock_cats = "";
    r.sponsorblock = true;
    EXPECT_TRUE(
        contains_run(build_ytdlp_args(r, c, "/d", kStarted), {"--sponsorblock-remove", ""}));

    c.embed_thumbnail = true;
    r.embed_thumbnail = false;
    EXPECT_EQ(std::ranges::count(build_ytdlp_args(r, c, "/d", kStarted), "--embed-thumbnail"), 0);
}

TEST_F(YtdlpArgs, Cookies) {
    struct Case {
        std::string mode, browser, path;
        Args expected;
    };
    const std::vector<Case> cases = {
        {"file", "chrome", "/c.txt", {"--cookies", "/c.txt"}},
        {"file", "chrome", "", {}},
        {"browser", "chrome", "/c.txt", {"--cookies-from-browser", "chrome"}},
        {"browser", "", "/c.txt", {}},
        {"Browser", "chrome", "/c.txt", {}},
        {"none", "chrome", "/c.txt", {}},
    };
    for (const auto& c : cases) {
        AppConfig config = bare();
        config.cookies_mode = c.mode;
        config.cookies_browser = c.browser;
        config.cookies_path = c.path;
        Args args = build_ytdlp_args(video("mkv", "best"), config, "/d", kStarted);
        EXPECT_THAT(Args(args.begin() + 10, args.end() - 4), ElementsAreArray(c.expected))
            << c.mode;
    }
}

TEST_F(YtdlpArgs, FfmpegLocationOnlyWithAFolder) {
    Args args = build_ytdlp_args(video("mp4", "best"), bare(), "/d", kStarted);
    EXPECT_EQ(std::ranges::count(args, "--ffmpeg-location"), 0);
    write_file(data_dir() / "bin" / "ffmpeg", "");
    args = build_ytdlp_args(video("mp4", "best"), bare(), "/d", kStarted);
    EXPECT_THAT(Args(args.end() - 4, args.end()),
                ElementsAre("--ffmpeg-location", (data_dir() / "bin").string(), "--",
                            "https://example.com/v"));
}

TEST(ProxyMasking, CredentialsHiddenInTheShownCommandOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://user:secret@proxy:8080", "http://***:***@proxy:8080"},
        {"socks5://user@proxy:1080", "socks5://***@proxy:1080"},
        {"user:p@ss@proxy:3128", "***:***@proxy:3128"},
        {"http://proxy:8080/a@b", "http://proxy:8080/a@b"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
    };
    for (const auto& [proxy, shown] : cases) {
        EXPECT_EQ(mask_proxy_credentials(proxy), shown) << proxy;
    }
    const Args args = {"-o", "x", "--proxy", "http://u:p@h:1", "--", "http://u:p@h:1"};
    EXPECT_EQ(describe_ytdlp_args(args, "http://u:p@h:1"),
              "-o x --proxy http://***:***@h:1 -- http://u:p@h:1");
}

}  // namespace
}  // namespace vantrel
