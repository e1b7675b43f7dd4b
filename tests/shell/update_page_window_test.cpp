// The self-update as the user meets it in the real window: a copy of the test build in a folder
// of its own, a loopback update server offering a signed newer build, and the page's banner,
// toast and dialog. (The updater's own operations are covered by update_window_test.cpp.)
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>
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

    // What has the keyboard focus: "dialog: <its text or label>" while inside the update
    // dialog, "outside: <tag>" else.
    static std::string focus(WindowDriver& window) {
        return window
            .execute(R"(
              const dialog = document.querySelector('[data-update-modal]');
              const at = document.activeElement;
              if (dialog && dialog.contains(at))
                return 'dialog: ' + (at === dialog ? '' : at.innerText.trim() || at.getAttribute('aria-label'));
              return 'outside: ' + (at ? at.tagName : '');)")
            .get<std::string>();
    }
    static void press(WindowDriver& window, const std::string& key, bool shift = false) {
        const std::string kShift = "\uE008";
        json steps = json::array();
        if (shift) {
            steps.push_back({{"type", "keyDown"}, {"value", kShift}});
        }
        steps.push_back({{"type", "keyDown"}, {"value", key}});
        steps.push_back({{"type", "keyUp"}, {"value", key}});
        if (shift) {
            steps.push_back({{"type", "keyUp"}, {"value", kShift}});
        }
        window.keys(steps);
    }
    static bool dialog_shown(WindowDriver& window) {
        return window.execute("return !!document.querySelector('[data-update-modal]');") == true;
    }
    static constexpr const char* kTab = "\uE004";
    static constexpr const char* kEscape = "\uE00C";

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
    // The dialog takes the focus, and Tab and Shift+Tab walk its own controls only, never the
    // title bar behind it.
    EXPECT_TRUE(eventually([&] { return focus(window) == "dialog: Şimdi Güncelle"; }))
        << focus(window);
    std::set<std::string> walked;
    for (bool shift : {false, false, false, false, true, true}) {
        press(window, kTab, shift);
        const std::string at = focus(window);
        EXPECT_TRUE(at.starts_with("dialog: ")) << at;
        walked.insert(at);
    }
    EXPECT_EQ(walked, (std::set<std::string>{"dialog: Kapat", "dialog: Daha Sonra",
                                             "dialog: Şimdi Güncelle"}));
    ASSERT_TRUE(click(window, "Şimdi Güncelle"));

    // The download has started and stands at half while the server waits: the dialog shows
    // what has arrived, not only what the last merged report said, with the total, locked.
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "%.1f MB / %.1f MB (%%50)",
                  static_cast<double>(release_->bytes().size() / 2) / 1048576,
                  static_cast<double>(release_->bytes().size()) / 1048576);
    ASSERT_TRUE(eventually([&] {
        const json seen = window.execute("return window.__sizesSeen;");
        return !seen.empty() && seen.back() == sizes;
    })) << sizes
        << " in " << window.execute("return window.__sizesSeen;").dump();
    EXPECT_TRUE(is_disabled(window, "Yükleniyor..."));
    EXPECT_EQ(page_text(window).find("Daha Sonra"), std::string::npos);
    // Installing, it cannot be closed: Escape does nothing, and the focus stays inside.
    press(window, kEscape);
    press(window, kTab);
    EXPECT_TRUE(dialog_shown(window));
    EXPECT_TRUE(focus(window).starts_with("dialog: ")) << focus(window);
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
    // Closing is allowed again: Escape closes the dialog.
    press(window, kEscape);
    EXPECT_TRUE(eventually([&] { return !dialog_shown(window); }));
    EXPECT_EQ(read_file(program_), before);
    EXPECT_EQ(log_count("Vantrel v3.6.0 başlatıldı"), 1);
    EXPECT_EQ(window.invoke("get_config")["ok"], true) << "the program goes on";
    EXPECT_FALSE(window.exit_status(0ms));
}

}  // namespace
}  // namespace vantrel::testing
