// The self-update as the user meets it in the real window: a copy of the test build in a folder
// of its own, a loopback update server offering a signed newer build, and the page's banner,
// toast and dialog. (The updater's own operations are covered by update_window_test.cpp.)
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "page_test.hpp"
#include "release_server.hpp"
#include "stand_in_download.hpp"
#include "support/process_state.hpp"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Records every size line the update dialog shows.
constexpr const char* kWatchSizes = R"(
  window.__sizesSeen = [];
  new MutationObserver(() => {
    const sizes = document.querySelector('[data-update-sizes]');
    const last = window.__sizesSeen[window.__sizesSeen.length - 1];
    if (sizes && sizes.innerText !== last) window.__sizesSeen.push(sizes.innerText);
  }).observe(document.body, { childList: true, subtree: true, characterData: true });
  return null;)";

class UpdatePageWindowTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        program_ = root() / "app" / "vantrel";
        release_.emplace(VANTREL_TEST_BUILD, program_, root());
        ASSERT_FALSE(release_->bytes().empty());
        ASSERT_GT(release_->port(), 0);
        // The start-up check finds the update; with the option off it is only announced.
        write_settings([](AppConfig& config) { config.auto_update_on_startup = false; });
    }

    // The banner and the toast of the start-up check, then the dialog through "Güncelle".
    void open_dialog_from_banner(WindowDriver& window) {
        ASSERT_TRUE(eventually([&] {
            return window.execute("return !!document.querySelector('[data-update-banner]');") ==
                   true;
        }));
        const std::string banner =
            window.execute("return document.querySelector('[data-update-banner]').innerText;");
        EXPECT_NE(banner.find("Yeni sürüm (3.7.0) yayınlandı!"), std::string::npos) << banner;
        EXPECT_TRUE(
            wait_for_toast(window, "Yeni sürüm (3.7.0) mevcut! Güncellemek için tıklayın."));
        screenshot("update-banner");
        ASSERT_TRUE(click(window, "Güncelle"));
        ASSERT_TRUE(wait_for_text(window, "Yeni Güncelleme Mevcut!"));
        EXPECT_TRUE(wait_for_text(window, "Daha hızlı indirme"));
        (void)window.execute(kWatchSizes);
    }

    void TearDown() override {
        release_.reset();
        PageTest::TearDown();
    }

    fs::path program_;
    std::optional<ReleaseServer> release_;
};

TEST_F(UpdatePageWindowTest, TheAnnouncedUpdateInstallsFromTheDialogAndStartsTheNewVersion) {
    // A download in progress: a stand-in yt-dlp with a child of its own.
    const auto pids = root() / "pids";
    fake_tool("yt-dlp", waiting_ytdlp_script(pids));
    WindowDriver window(run_dir(), release_->environment(), program_);
    window.wait_for_page();
    const auto [tool, child] = start_waiting_download(window, pids, downloads());
    ASSERT_GT(child, 0);

    release_->hold_half = true;
    open_dialog_from_banner(window);
    screenshot("update-dialog");
    ASSERT_TRUE(click(window, "Şimdi Güncelle"));

    // The download has started and stands at half: the dialog shows its total, locked. (The
    // updater merges chunk reports, so the last ones before the pause may not be shown yet.)
    char total[32];
    std::snprintf(total, sizeof total, "%.1f MB",
                  static_cast<double>(release_->bytes().size()) / 1048576);
    const std::string total_part = std::string(" / ") + total + " (%";
    ASSERT_TRUE(eventually([&] {
        for (const auto& line : window.execute("return window.__sizesSeen;")) {
            const std::string text = line.get<std::string>();
            if (text.find(total_part) != std::string::npos && !text.ends_with("(%100)")) {
                return true;
            }
        }
        return false;
    })) << window.execute("return window.__sizesSeen;").dump();
    EXPECT_TRUE(is_disabled(window, "Yükleniyor..."));
    EXPECT_EQ(page_text(window).find("Daha Sonra"), std::string::npos);
    screenshot("update-installing");
    release_->resume();

    // The program replaces itself and starts again as the new version; the download's
    // processes are gone.
    EXPECT_TRUE(eventually([&] { return log_count("Vantrel v3.7.0 başlatıldı") == 1; }))
        << read_file(data_dir() / "logs" / "vantrel.log");
    EXPECT_EQ(read_file(program_), release_->bytes());
    EXPECT_TRUE(eventually([&] { return !process_running(tool) && !process_running(child); }));
    if (process_running(child)) {
        kill(child, SIGKILL);
    }
    const int program = std::stoi(read_file(root() / "exit-status.pid"));
    kill(program, SIGTERM);
    EXPECT_EQ(window.exit_status(), 0);
}

TEST_F(UpdatePageWindowTest, ATamperedReleaseShowsTheErrorAndLeavesTheProgramRunning) {
    release_->served = release_->bytes();
    release_->served[release_->served.size() / 2] ^= 1;
    const std::string before = read_file(program_);
    WindowDriver window(run_dir(), release_->environment(), program_);
    window.wait_for_page();
    open_dialog_from_banner(window);
    ASSERT_TRUE(click(window, "Şimdi Güncelle"));

    ASSERT_TRUE(wait_for_toast(window, "Güncelleme yüklenirken hata oluştu: "));
    bool named = false;
    for (const std::string& toast : toasts_seen(window)) {
        named = named || toast.find("imzası doğrulanamadı") != std::string::npos;
    }
    EXPECT_TRUE(named) << ::testing::PrintToString(toasts_seen(window));
    // The dialog is offered again: its buttons are back and enabled.
    EXPECT_TRUE(eventually([&] { return !is_disabled(window, "Şimdi Güncelle"); }));
    EXPECT_TRUE(wait_for_text(window, "Daha Sonra"));
    const json sizes = window.execute("return window.__sizesSeen;");
    EXPECT_FALSE(sizes.empty()) << "the download's progress was shown";
    screenshot("update-tampered");
    EXPECT_EQ(read_file(program_), before);
    EXPECT_EQ(log_count("Vantrel v3.6.0 başlatıldı"), 1);
    EXPECT_EQ(window.invoke("get_config")["ok"], true) << "the program goes on";
    EXPECT_FALSE(window.exit_status(0ms));
}

}  // namespace
}  // namespace vantrel::testing
