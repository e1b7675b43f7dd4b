// The settings tab in the real program: tools installed from a release server on loopback, a
// saved change found in config.json, the reset behind the program's own question dialog, and
// the diagnostics report on the desktop clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <ranges>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "page_test.hpp"
#include "services/checksum.hpp"
#include "services/tool_installer.hpp"
#include "support/archive_builder.hpp"
#include "support/loopback_server.hpp"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// The desktop clipboard's text as another program on the display reads it.
std::string desktop_clipboard() {
    return command_output(VANTREL_CLIPBOARD_PROBE);
}

class SettingsWindowTest : public PageTest {
  protected:
    // Starts the test build, which takes the tool release folder from its environment.
    std::unique_ptr<WindowDriver> start(const std::map<std::string, std::string>& env = {}) {
        auto window = std::make_unique<WindowDriver>(run_dir(), env, VANTREL_TEST_BUILD);
        window->wait_for_page();
        open_tab(*window, "Ayarlar");
        EXPECT_TRUE(wait_for_text(*window, "Ayarları Kaydet"));
        return window;
    }

    static std::string card_text(WindowDriver& window, const std::string& tool) {
        const json text = window.execute(
            "const card = document.querySelector(`[data-tool=\"${arguments[0]}\"]`);"
            "return card ? card.innerText : '';",
            {tool});
        return text.get<std::string>();
    }
};

TEST_F(SettingsWindowTest, InstallsYtdlpFromTheReleaseServer) {
    write_settings();
    const std::string release = "#!/bin/sh\necho 2099.01.01\n";
    int downloads_served = 0;
    httplib::Server server;
    server.Get("/yt-dlp_linux", [&](const httplib::Request&, httplib::Response& res) {
        ++downloads_served;
        res.set_content(release, "application/octet-stream");
    });
    server.Get("/SHA2-256SUMS", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(sha256_hex(release) + "  yt-dlp_linux\n", "text/plain");
    });
    LoopbackServer running(server);
    ASSERT_GT(running.port(), 0);

    auto window = start({{"VANTREL_TOOLS_RELEASE_BASE", running.base_url()}});
    ASSERT_TRUE(eventually([&] { return !card_text(*window, "ytdlp").empty(); }));
    // Every install button is disabled while the install runs, and the progress panel shows.
    (void)window->execute(R"(
      window.__installSeen = { disabled: false, panel: '' };
      new MutationObserver(() => {
        const buttons = [...document.querySelectorAll('[data-tool] button')];
        if (buttons.length === 3 && buttons.every((b) => b.disabled)) window.__installSeen.disabled = true;
        const panel = document.querySelector('[data-install-progress]');
        if (panel) window.__installSeen.panel = panel.innerText;
      }).observe(document.body, { childList: true, subtree: true, attributes: true });
      document.querySelector('[data-tool="ytdlp"] button').click();
      return null;)");
    ASSERT_TRUE(wait_for_toast(*window, "ytdlp kurulumu tamamlandı!"));
    EXPECT_TRUE(eventually([&] {
        return card_text(*window, "ytdlp").find("2099.01.01") != std::string::npos;
    })) << card_text(*window, "ytdlp");
    const json seen = window->execute("return window.__installSeen;");
    EXPECT_EQ(seen["disabled"], true);
    EXPECT_NE(seen["panel"].get<std::string>().find("%"), std::string::npos) << seen.dump();
    EXPECT_EQ(downloads_served, 1);
    EXPECT_EQ(read_file(data_dir() / "bin" / "yt-dlp"), release);
    EXPECT_TRUE(eventually([&] {
        return window->execute(
                   "return [...document.querySelectorAll('[data-tool] button')].every((b) => "
                   "!b.disabled)"
                   " && !document.querySelector('[data-install-progress]');") == true;
    }));
    screenshot("settings-installed");
}

// What a user does in the tools panel, in one go: a refresh, the three tools installed one after
// another, then an install the server refuses. Every answer and progress row of it reaches the
// page from the worker that ran the command; the program must come through it all and end
// normally.
TEST_F(SettingsWindowTest, InstallsEveryToolInTurnThenReportsARefusedOne) {
    write_settings();
    const auto script = [](const std::string& line) { return "#!/bin/sh\necho '" + line + "'\n"; };
    std::map<std::string, std::string> files;
    const auto publish = [&](std::string_view asset, std::string body, std::string_view sums) {
        files[std::string(sums)] = sha256_hex(body) + "  " + std::string(asset) + "\n";
        files[std::string(asset)] = std::move(body);
    };
    publish(kYtdlpAsset, script("2099.01.01"), kYtdlpChecksums);
    publish(kFfmpegAsset,
            build_archive(ArchiveFormat::TarXz,
                          {{"f/bin/ffmpeg", script("ffmpeg version n7.1-served")},
                           {"f/bin/ffprobe", script("ffprobe version n7.1-served")}}),
            kFfmpegChecksums);
    publish(kDenoAsset, build_archive(ArchiveFormat::Zip, {{"deno", script("deno 2.1.4")}}),
            kDenoChecksums);
    std::atomic<bool> refuse = false;
    httplib::Server server;
    server.Get("/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        const auto it = files.find(req.matches[1].str());
        if (refuse || it == files.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second, "application/octet-stream");
    });
    LoopbackServer running(server);
    ASSERT_GT(running.port(), 0);

    auto window = start({{"VANTREL_TOOLS_RELEASE_BASE", running.base_url()}});
    ASSERT_TRUE(eventually([&] { return !card_text(*window, "deno").empty(); }));
    const auto install = [&](const std::string& tool) {
        EXPECT_TRUE(click(*window, "Yenile"));
        EXPECT_TRUE(eventually([&] {
            return window->execute(
                       "return [...document.querySelectorAll('[data-tool] button')]"
                       ".every((b) => !b.disabled);") == true;
        }));
        (void)window->execute(
            "document.querySelector(`[data-tool=\"${arguments[0]}\"] button`)"
            ".click(); return null;",
            {tool});
    };
    const std::map<std::string, std::string> served{
        {"ytdlp", "2099.01.01"}, {"ffmpeg", "n7.1-served"}, {"deno", "2.1.4"}};
    for (const std::string tool : {"ytdlp", "ffmpeg", "deno"}) {
        install(tool);
        ASSERT_TRUE(wait_for_toast(*window, tool + " kurulumu tamamlandı!"))
            << json(toasts_seen(*window)).dump();
    }
    refuse = true;
    install("ytdlp");
    ASSERT_TRUE(wait_for_toast(*window,
                               "Kurulum başarısız: Ağ Hatası: yt-dlp indirme isteği "
                               "başarısız oldu: HTTP 404"))
        << json(toasts_seen(*window)).dump();
    // The cards show what was installed. Each refresh runs on a worker of its own, and the page
    // keeps the answer that comes last: one asked before an install may come after the
    // install's own, so the panel is refreshed until it shows the installed versions.
    std::string cards;
    EXPECT_TRUE(eventually([&] {
        cards.clear();
        bool all = true;
        for (const auto& [tool, version] : served) {
            const std::string text = card_text(*window, tool);
            cards += text + "\n";
            all = all && text.find(version) != std::string::npos;
        }
        return all || (click(*window, "Yenile") && false);
    })) << cards;

    window->close_window();
    EXPECT_EQ(window->exit_status(), 0);
}

// Installs whose answers come late, after the page has sat idle: the release server holds each
// download of yt-dlp, in turn for 3 s and for 14 s. WebKit drops the context the page's messages
// arrive in once it has gone unused for ten seconds, and makes a new one for the next message;
// the long hold outlasts that, so its answer comes after the context it was asked in is gone,
// and the short ones come between, in the context made anew. This mix, six installs long, is
// what users met (the program died at a different install each time); the answers must reach
// the page and the program must go on and end normally.
TEST_F(SettingsWindowTest, InstallAnswersThatComeAfterAnIdlePauseLeaveTheProgramRunning) {
    write_settings();
    const std::string release = "#!/bin/sh\necho 2099.01.01\n";
    const std::array holds{3s, 14s};
    std::atomic<size_t> downloads_served = 0;
    httplib::Server server;
    server.Get("/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1].str();
        if (name == kYtdlpChecksums) {
            res.set_content(sha256_hex(release) + "  " + std::string(kYtdlpAsset) + "\n",
                            "text/plain");
        } else if (name == kYtdlpAsset) {
            std::this_thread::sleep_for(holds[downloads_served++ % holds.size()]);
            res.set_content(release, "application/octet-stream");
        } else {
            res.status = 404;
        }
    });
    LoopbackServer running(server);
    ASSERT_GT(running.port(), 0);

    auto window = start({{"VANTREL_TOOLS_RELEASE_BASE", running.base_url()}});
    ASSERT_TRUE(eventually([&] { return !card_text(*window, "ytdlp").empty(); }));
    const auto idle = [&] {
        return window->execute(
                   "return [...document.querySelectorAll('[data-tool] button')]"
                   ".every((b) => !b.disabled);") == true;
    };
    const auto installs_done = [&] {
        return std::ranges::count(toasts_seen(*window), "ytdlp kurulumu tamamlandı!");
    };
    for (int install = 1; install <= 6; ++install) {
        ASSERT_TRUE(eventually(idle));
        ASSERT_TRUE(click(*window, "Yenile"));
        ASSERT_TRUE(eventually(idle));
        (void)window->execute(
            "document.querySelector('[data-tool=\"ytdlp\"] button').click(); return null;");
        ASSERT_TRUE(eventually([&] { return installs_done() == install; }))
            << json(toasts_seen(*window)).dump();
    }
    EXPECT_EQ(downloads_served.load(), 6u);
    // Still answering: a refresh after the last late answer shows the installed version.
    ASSERT_TRUE(eventually(idle));
    EXPECT_TRUE(eventually([&] {
        return card_text(*window, "ytdlp").find("2099.01.01") != std::string::npos ||
               (click(*window, "Yenile") && false);
    })) << card_text(*window, "ytdlp");

    window->close_window();
    EXPECT_EQ(window->exit_status(), 0);
}

TEST_F(SettingsWindowTest, SavesResetsAfterTheQuestionAndCopiesTheReport) {
    write_settings([](AppConfig& config) { config.concurrent_fragments = 4; });
    auto window = start();

    // A change is stored only by "Ayarları Kaydet".
    set_field(*window, "input[placeholder='Limitsiz']", "5M");
    ASSERT_TRUE(click(*window, "Ayarları Kaydet"));
    ASSERT_TRUE(wait_for_toast(*window, "Ayarlar kaydedildi"));
    json saved = json::parse(read_file(data_dir() / "config.json"));
    EXPECT_EQ(saved["speed_limit"], "5M");
    EXPECT_EQ(saved["download_dir"], downloads().string());

    // The reset asks first, in the program's own dialog over the window and titled like it
    // (not WebKit's, drawn in the page and titled with the page's address); Escape declines,
    // and a declined question changes nothing. The page waits while the dialog is open.
    const auto press_reset = [&] {
        // Pressed from a timer, so the script call returns while the dialog is open.
        (void)window->execute(R"(
          const b = [...document.querySelectorAll('button')].find(
            (b) => b.innerText.trim() === 'Varsayılan Ayarlara Sıfırla');
          setTimeout(() => b.click(), 0);
          return null;)");
        std::vector<std::string> titles;
        EXPECT_TRUE(eventually([&] { return !(titles = dialog_titles()).empty(); }));
        return titles;
    };
    const auto answer = [&](const std::string& key) {
        ASSERT_TRUE(press_in_dialog(key));
        EXPECT_TRUE(eventually([&] { return dialog_titles().empty(); }));
    };
    EXPECT_EQ(press_reset(), std::vector<std::string>{"Vantrel"});
    screenshot("settings-reset-question");
    answer("Escape");
    EXPECT_EQ(
        window->execute("return document.querySelector(\"input[placeholder='Limitsiz']\").value;"),
        "5M");
    EXPECT_EQ(json::parse(read_file(data_dir() / "config.json"))["speed_limit"], "5M");

    // Enter answers "Tamam".
    EXPECT_EQ(press_reset(), std::vector<std::string>{"Vantrel"});
    answer("Return");
    ASSERT_TRUE(wait_for_toast(*window, "Tüm ayarlar varsayılana sıfırlandı"));
    saved = json::parse(read_file(data_dir() / "config.json"));
    EXPECT_EQ(saved["speed_limit"], "");
    EXPECT_EQ(saved, json::parse(config_pretty_json_text(AppConfig::defaults())));
    // The working copy follows the reset.
    EXPECT_TRUE(eventually([&] {
        return window->execute(
                   "return document.querySelector(\"input[placeholder='Limitsiz']\").value;") == "";
    }));

    // The diagnostics report reaches the desktop clipboard.
    ASSERT_TRUE(click(*window, "Tanılama Raporunu Kopyala"));
    ASSERT_TRUE(wait_for_toast(*window, "Sistem teşhis raporu panoya kopyalandı!"))
        << ::testing::PrintToString(toasts_seen(*window));
    const json report = window->invoke("get_diagnostic_report");
    ASSERT_EQ(report["ok"], true) << report.dump();
    // The report names the moment it was made and the log's last lines, which may differ
    // between the two; the rest must be the same.
    const auto without_time = [](const std::string& text) {
        std::istringstream lines(text);
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("[SON SİSTEM")) {
                break;
            }
            if (!line.starts_with("Zaman: ")) {
                kept += line + "\n";
            }
        }
        return kept;
    };
    std::string copied;
    EXPECT_TRUE(eventually([&] {
        copied = desktop_clipboard();
        return copied.find("Log Dizini: ") != std::string::npos &&
               without_time(copied) == without_time(report["value"].get<std::string>());
    })) << copied;
}

}  // namespace
}  // namespace vantrel::testing
