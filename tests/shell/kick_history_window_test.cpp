// The Kick and history tabs on the real program (its test build, whose Kick discovery asks a
// Kick server on 127.0.0.1): past broadcasts downloaded by the real yt-dlp, then the history of
// those downloads searched, opened, removed and cleared, with the files checked on disk; and a
// live stream recorded by the real yt-dlp and ffmpeg and stopped from the drawer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "page_test.hpp"
#include "support/fake_desktop.hpp"
#include "support/live_hls_server.hpp"
#include "support/loopback_server.hpp"
#include "support/process_state.hpp"
#include "support/slow_media_server.hpp"

namespace vantrel::testing {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Answers the three discovery requests for the channel "gezgin" and serves `video` for each
// past broadcast.
class KickServer {
  public:
    KickServer(json channel, json videos, std::string video) : video_(std::move(video)) {
        server_.Get("/api/v1/channels/gezgin",
                    [channel](const httplib::Request&, httplib::Response& res) {
                        res.set_content(channel.dump(), "application/json");
                    });
        server_.Get("/api/v2/channels/gezgin/videos",
                    [videos](const httplib::Request&, httplib::Response& res) {
                        res.set_content(videos.dump(), "application/json");
                    });
        server_.Get("/api/v2/channels/gezgin/clips",
                    [](const httplib::Request&, httplib::Response& res) {
                        res.set_content(R"({"clips":[]})", "application/json");
                    });
        // A page address leads to its media file, as a broadcast's page leads to its stream;
        // yt-dlp follows it and names the file after it.
        server_.Get(R"(/gezgin/videos/(\d+))",
                    [](const httplib::Request& req, httplib::Response& res) {
                        res.set_redirect("/media/broadcast-" + req.matches[1].str() + ".mp4");
                    });
        server_.Get(R"(/media/broadcast-\d+\.mp4)",
                    [this](const httplib::Request&, httplib::Response& res) {
                        res.set_content(video_, "video/mp4");
                    });
        running_.emplace(server_);
    }
    ~KickServer() { running_.reset(); }

    std::string base_url() const { return running_->base_url(); }

  private:
    std::string video_;
    httplib::Server server_;
    std::optional<LoopbackServer> running_;
};

class KickHistoryWindowTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        fs::create_directories(media());
    }
    fs::path media() const { return root() / "media"; }

    std::vector<fs::path> downloaded() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(downloads())) {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    // Waits for the page, then looks up the channel "gezgin" in the Kick tab until it shows live.
    static bool open_live_channel(WindowDriver& window) {
        window.wait_for_page();
        if (!wait_for_text(window, "Motor Hazır")) {
            return false;
        }
        open_tab(window, "Kick Studio");
        discover(window, "gezgin");
        return wait_for_text(window, "CANLI");
    }
    // Waits until one file in the downloads folder holds more than 100 KiB: some seconds of a
    // live stream.
    bool some_seconds_recorded() const {
        return eventually([&] {
            for (const auto& file : downloaded()) {
                std::error_code ec;
                if (fs::file_size(file, ec) > 100 * 1024 && !ec) {
                    return true;
                }
            }
            return false;
        });
    }
    // The program's test build with its Kick discovery pointed at `kick`.
    WindowDriver start(const KickServer& kick) {
        return WindowDriver(run_dir(), {{"VANTREL_KICK_BASE_URL", kick.base_url()}},
                            VANTREL_TEST_BUILD);
    }
    // Clicks the button with `label` (text or title) inside the first element matching `scope`.
    static bool click_in(WindowDriver& window, const std::string& scope, const std::string& label) {
        return window
            .execute(R"(
              const root = document.querySelector(arguments[0]);
              const button = root && [...root.querySelectorAll('button')].find(
                (b) => (b.innerText.trim() === arguments[1] || b.title === arguments[1]) && !b.disabled);
              if (!button) return false;
              button.click();
              return true;)",
                     json::array({scope, label}))
            .get<bool>();
    }
    // Every toast seen so far and the console, for a failure's message.
    static std::string seen(WindowDriver& window) {
        std::string text;
        for (const std::string& toast : toasts_seen(window)) {
            text += "toast: " + toast + "\n";
        }
        return text + page_text(window);
    }
    // The history as the core answers "get_history" now.
    static json history(WindowDriver& window) {
        const json answer = window.invoke("get_history");
        const json& value = answer.at("value");
        return value.is_string() ? json::parse(value.get<std::string>()) : value;
    }
    static int count(WindowDriver& window, const std::string& selector) {
        return window
            .execute("return document.querySelectorAll(arguments[0]).length;",
                     json::array({selector}))
            .get<int>();
    }
    // Stops a recording with the drawer's button, opening the drawer first when it is closed:
    // "Kaydı Durdur" while the core reports the live status, "İptal Et" while yt-dlp reports the
    // stream's fragments as a download.
    static bool stop_from_drawer(WindowDriver& window) {
        if (count(window, "[data-drawer-progress]") == 0 &&
            !click_in(window, "[data-drawer]", "Canlı Görev & Konsol")) {
            return false;
        }
        return click_in(window, "[data-drawer-progress]", "Kaydı Durdur") ||
               click_in(window, "[data-drawer-progress]", "İptal Et");
    }
    static void discover(WindowDriver& window, const std::string& name) {
        set_field(window, "[data-tab-view=\"kick\"] input", name);
        ASSERT_TRUE(click(window, "Kanalı Bul"));
    }
};

// A history row on screen: the list draws the entries the search keeps, as far as they are in
// view (all of them here, with two entries).
constexpr const char* kShownRow = "[data-history-row]";

json past_broadcast(int id, const std::string& title) {
    return {{"id", id},
            {"session_title", title},
            {"duration", 3000},
            {"views", 12},
            {"created_at", "2026-12-01T20:00:00Z"}};
}

TEST_F(KickHistoryWindowTest, PastBroadcastsDownloadedThenHistorySearchedOpenedRemovedCleared) {
    ASSERT_TRUE(make_clip(media() / "clip.mp4", 3));
    const json channel = {
        {"livestream", nullptr}, {"playback_url", nullptr}, {"user", {{"profile_pic", nullptr}}}};
    KickServer kick(
        channel, json::array({past_broadcast(7, "Gece yayını"), past_broadcast(8, "Sabah yayını")}),
        read_file(media() / "clip.mp4"));
    FakeDesktop desktop(root() / "fake-bin");
    write_settings();
    WindowDriver window = start(kick);
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Motor Hazır"));

    open_tab(window, "Kick Studio");
    discover(window, "https://kick.com/gezgin");
    ASSERT_TRUE(wait_for_toast(window, "gezgin kanalı yüklendi"));
    ASSERT_TRUE(wait_for_text(window, "Çevrimdışı"));
    ASSERT_TRUE(wait_for_text(window, "Geçmiş Yayınlar (2)"));
    screenshot("kick-offline-channel");

    // Two real downloads, one after the other, each from its own row.
    ASSERT_TRUE(click_in(window, "[data-kick-item=\"7\"]", "İndir"));
    ASSERT_TRUE(wait_for_text(window, "İndiriliyor..."));
    ASSERT_TRUE(wait_for_toast(window, "Tamamlandı: Gece yayını")) << seen(window);
    ASSERT_TRUE(click_in(window, "[data-kick-item=\"8\"]", "İndir"));
    ASSERT_TRUE(wait_for_toast(window, "Tamamlandı: Sabah yayını")) << seen(window);
    const auto files = downloaded();
    ASSERT_EQ(files.size(), 2u) << page_text(window);
    EXPECT_EQ(files[0].filename(), "broadcast-7.mp4");
    EXPECT_EQ(files[1].filename(), "broadcast-8.mp4");
    for (const auto& file : files) {
        EXPECT_GT(fs::file_size(file), 0u) << file;
    }

    // The history tab lists both; a search keeps one, the total counts both.
    open_tab(window, "Geçmiş");
    ASSERT_TRUE(wait_for_text(window, "Toplam: 2 kayıt"));
    ASSERT_TRUE(eventually([&] { return count(window, kShownRow) == 2; }));
    const json entries = history(window);
    ASSERT_EQ(entries.size(), 2u) << entries.dump();
    const std::string newest_title = entries[0]["title"].get<std::string>();
    const std::string newest_path = entries[0]["file_path"].get<std::string>();
    set_field(window, "[data-tab-view=\"history\"] input", newest_title);
    ASSERT_TRUE(eventually([&] { return count(window, kShownRow) == 1; }));
    EXPECT_TRUE(wait_for_text(window, "Toplam: 2 kayıt"));
    screenshot("history-search");

    // Open hands the stored path to the desktop's default opener (a recording stand-in).
    ASSERT_TRUE(click_in(window, kShownRow, "Varsayılan Oynatıcıda Aç"));
    const auto opened = desktop.wait_for_calls("xdg-open", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<std::string>{newest_path});
    EXPECT_TRUE(fs::exists(newest_path));

    // Removing the entry drops it from the history, not from the disk.
    ASSERT_TRUE(click_in(window, kShownRow, "Kayıttan Sil"));
    ASSERT_TRUE(wait_for_toast(window, "Kayıt silindi"));
    ASSERT_TRUE(wait_for_text(window, "Toplam: 1 kayıt"));
    ASSERT_TRUE(wait_for_text(window, "Aramanıza uygun kayıt bulunamadı"));
    EXPECT_EQ(history(window).size(), 1u);
    EXPECT_TRUE(fs::exists(newest_path));

    // Clearing empties the history at once, without a question; both files stay.
    set_field(window, "[data-tab-view=\"history\"] input", "");
    ASSERT_TRUE(click(window, "Tümünü Temizle"));
    ASSERT_TRUE(wait_for_toast(window, "Tüm geçmiş temizlendi"));
    ASSERT_TRUE(wait_for_text(window, "Henüz indirme geçmişi boş"));
    EXPECT_TRUE(is_disabled(window, "Tümünü Temizle"));
    EXPECT_EQ(history(window).size(), 0u);
    EXPECT_EQ(downloaded(), files);
    screenshot("history-cleared");
}

// The duration ffprobe reads from `file`, or nothing when it cannot read it.
std::optional<double> probed_seconds(const fs::path& file) {
    const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                file.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    char buffer[128] = {};
    const size_t read = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    if (::pclose(pipe) != 0 || read == 0) {
        return std::nullopt;
    }
    try {
        return std::stod(std::string(buffer, read));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// yt-dlp's generic extractor cannot tell that a loopback stream is live; this marks it live,
// as yt-dlp's Kick extractor does for a real channel, so yt-dlp records it with ffmpeg.
constexpr const char* kLiveYtdlp =
    "#!/bin/sh\nexec /usr/bin/yt-dlp --parse-metadata 'title:(?P<is_live>.+)' \"$@\"\n";

// The channel "gezgin", live on `stream`.
json live_channel(const LiveHlsServer& stream) {
    return {{"livestream",
             {{"session_title", "Gece <b>yayını</b>"},
              {"viewer_count", 1234},
              {"categories", json::array({{{"name", "Sohbet"}}})}}},
            {"playback_url", stream.url()},
            {"user", {{"profile_pic", nullptr}}}};
}

TEST_F(KickHistoryWindowTest, LiveRecordingStoppedFromTheDrawerKeepsAPlayableFile) {
    fake_tool("yt-dlp", kLiveYtdlp);
    LiveHlsServer stream(media() / "live", 120);
    ASSERT_TRUE(stream.ready());
    KickServer kick(live_channel(stream), json::array(), "");
    write_settings();
    WindowDriver window = start(kick);
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Motor Hazır"));
    open_tab(window, "Kick Studio");
    discover(window, "gezgin");
    ASSERT_TRUE(wait_for_toast(window, "gezgin kanalı yüklendi"));
    ASSERT_TRUE(wait_for_text(window, "CANLI"));
    ASSERT_TRUE(wait_for_text(window, "Gece <b>yayını</b>"));

    const std::string port = stream.url().substr(0, stream.url().rfind('/'));
    ASSERT_TRUE(click(window, "Canlı Yayını Kaydet (MP4)"));
    ASSERT_TRUE(wait_for_text(window, "Kayıt Sürüyor..."));
    EXPECT_TRUE(is_disabled(window, "Kayıt Sürüyor..."));
    ASSERT_TRUE(wait_for_text(window, "CANLI YAYIN KAYDI"));
    // Some seconds of the stream are on disk before it is stopped.
    ASSERT_TRUE(some_seconds_recorded()) << page_text(window);
    screenshot("kick-live-recording");
    ASSERT_TRUE(stop_from_drawer(window)) << seen(window);
    ASSERT_TRUE(wait_for_toast(window, "Canlı yayın kaydı durduruldu")) << page_text(window);
    ASSERT_TRUE(wait_for_text(window, "Canlı Yayını Kaydet (MP4)"));
    for (const std::string& toast : toasts_seen(window)) {
        EXPECT_EQ(toast.find("Yayın kaydı başlatılamadı"), std::string::npos) << toast;
        EXPECT_EQ(toast.find("Canlı yayın kaydı başlatıldı"), std::string::npos) << toast;
    }

    // No process of the recording is left, and what it recorded is kept and playable.
    EXPECT_TRUE(eventually([&] { return processes_mentioning(port).empty(); }));
    const auto files = downloaded();
    ASSERT_FALSE(files.empty());
    bool playable = false;
    for (const auto& file : files) {
        const auto seconds = probed_seconds(file);
        playable = playable || (seconds && *seconds > 1.0);
    }
    EXPECT_TRUE(playable) << files.front();
    screenshot("kick-live-stopped");

    // The kept recording is in the history, and the history tab shows it when it next loads.
    open_tab(window, "Geçmiş");
    ASSERT_TRUE(wait_for_text(window, "Toplam: 1 kayıt")) << page_text(window);
    ASSERT_TRUE(eventually([&] { return count(window, kShownRow) == 1; }));
    const json entries = history(window);
    ASSERT_EQ(entries.size(), 1u) << entries.dump();
    EXPECT_NE(
        std::find(files.begin(), files.end(), fs::path(entries[0]["file_path"].get<std::string>())),
        files.end())
        << entries.dump();
}

// Closing the window while a recording runs stops it as the stop button does: the next start
// lists it in the history, under its final name, and the file plays.
TEST_F(KickHistoryWindowTest, ClosingTheWindowWhileRecordingKeepsTheRecording) {
    fake_tool("yt-dlp", kLiveYtdlp);
    LiveHlsServer stream(media() / "live", 120);
    ASSERT_TRUE(stream.ready());
    KickServer kick(live_channel(stream), json::array(), "");
    write_settings();
    {
        WindowDriver window = start(kick);
        ASSERT_TRUE(open_live_channel(window)) << page_text(window);
        ASSERT_TRUE(click(window, "Canlı Yayını Kaydet (MP4)"));
        ASSERT_TRUE(some_seconds_recorded()) << page_text(window);
        window.close_window();
        EXPECT_EQ(window.exit_status(), 0);
    }
    const std::string log = read_file(data_dir() / "logs" / "vantrel.log");
    EXPECT_NE(log.find("İndirme kullanıcı tarafından iptal edildi [kick-live-"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("İndirme süreci başarısız oldu"), std::string::npos) << log;

    WindowDriver window = start(kick);
    window.wait_for_page();
    open_tab(window, "Geçmiş");
    ASSERT_TRUE(wait_for_text(window, "Toplam: 1 kayıt")) << page_text(window);
    const json entries = history(window);
    ASSERT_EQ(entries.size(), 1u) << entries.dump();
    const fs::path kept = entries[0]["file_path"].get<std::string>();
    EXPECT_EQ(downloaded(), std::vector<fs::path>{kept});
    EXPECT_EQ(kept.extension(), ".mp4");
    EXPECT_TRUE(probed_seconds(kept).value_or(0) > 1.0) << kept;
}

TEST_F(KickHistoryWindowTest, ARecordingStaysBusyInALaterViewOfTheTab) {
    fake_tool("yt-dlp", kLiveYtdlp);
    LiveHlsServer stream(media() / "live", 120);
    ASSERT_TRUE(stream.ready());
    KickServer kick(live_channel(stream), json::array(), "");
    write_settings();
    WindowDriver window = start(kick);
    ASSERT_TRUE(open_live_channel(window)) << page_text(window);
    ASSERT_TRUE(click(window, "Canlı Yayını Kaydet (MP4)"));
    ASSERT_TRUE(wait_for_text(window, "CANLI YAYIN KAYDI")) << seen(window);

    // Leave the tab and come back to a fresh view, and look the channel up again.
    open_tab(window, "Geçmiş");
    ASSERT_TRUE(wait_for_text(window, "Henüz indirme geçmişi boş"));
    open_tab(window, "Kick Studio");
    discover(window, "gezgin");
    ASSERT_TRUE(wait_for_text(window, "Kayıt Sürüyor...")) << seen(window);
    EXPECT_TRUE(is_disabled(window, "Kayıt Sürüyor..."));
    EXPECT_FALSE(click(window, "Canlı Yayını Kaydet (MP4)"));
    screenshot("kick-recording-later-view");

    // Whatever asks, the core starts no second writer of the recording's file.
    const json again =
        window.invoke("start_download", {{"request",
                                          {{"id", "kick-live-again"},
                                           {"url", stream.url()},
                                           {"media_type", "video"},
                                           {"format", "mp4"},
                                           {"quality", "best"},
                                           {"download_dir", downloads().string()}}}});
    EXPECT_EQ(again["ok"], false) << again.dump();
    EXPECT_NE(again.value("error", "").find("zaten indiriliyor"), std::string::npos)
        << again.dump();

    // Stopped from the drawer once some seconds are on disk, the recording frees the button,
    // and its file is whole.
    ASSERT_TRUE(eventually([&] {
        const auto files = downloaded();
        return files.size() == 1 && fs::file_size(files[0]) > 100 * 1024;
    })) << page_text(window);
    ASSERT_TRUE(stop_from_drawer(window)) << seen(window);
    ASSERT_TRUE(wait_for_toast(window, "Canlı yayın kaydı durduruldu")) << page_text(window);
    ASSERT_TRUE(wait_for_text(window, "Canlı Yayını Kaydet (MP4)"));
    const auto files = downloaded();
    ASSERT_EQ(files.size(), 1u) << page_text(window);
    EXPECT_TRUE(probed_seconds(files[0]).value_or(0) > 1.0) << files[0];
}

}  // namespace
}  // namespace vantrel::testing
