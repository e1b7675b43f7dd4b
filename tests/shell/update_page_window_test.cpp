// The self-update as the user meets it in the real window: a copy of the test build in a folder
// of its own, a loopback update server offering a signed newer build, and the page's banner,
// toast and dialog. (The updater's own operations are covered by update_window_test.cpp.)
#include <signal.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>

#include "page_test.hpp"
#include "stand_in_download.hpp"
#include "support/loopback_server.hpp"
#include "support/process_state.hpp"
#include "support/release_signing.hpp"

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
        const SignedRelease release =
            prepare_signed_release(VANTREL_TEST_BUILD, program_, root(), "maker");
        ASSERT_FALSE(release.bytes.empty());
        release_ = release.bytes;
        signature_ = release.signature;

        server_.Get("/updates/vantrel/latest.json", [this](const httplib::Request&,
                                                           httplib::Response& res) {
            res.set_content(
                release_manifest(running_->base_url() + "/files/vantrel-3.7.0", signature_),
                "application/json");
        });
        server_.Get("/files/vantrel-3.7.0",
                    [this](const httplib::Request&, httplib::Response& res) {
                        const std::string body = served_.empty() ? release_ : served_;
                        if (!hold_half_) {
                            res.set_content(body, "application/octet-stream");
                            return;
                        }
                        // Half, then the rest once the test has seen the progress.
                        res.set_content_provider(
                            body.size(), "application/octet-stream",
                            [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                const size_t half = body.size() / 2;
                                if (offset < half) {
                                    return sink.write(body.data(), half);
                                }
                                std::unique_lock lock(mutex_);
                                (void)resume_.wait_for(lock, 60s, [this] { return resumed_; });
                                return sink.write(body.data() + offset, body.size() - offset);
                            });
                    });
        running_.emplace(server_);
        ASSERT_GT(running_->port(), 0);
        // The start-up check finds the update; with the option off it is only announced.
        write_settings([](AppConfig& config) { config.auto_update_on_startup = false; });
    }

    std::map<std::string, std::string> environment() {
        return {{"VANTREL_UPDATER_ENDPOINT", running_->base_url() + "/updates/vantrel/latest.json"},
                {"VANTREL_UPDATER_PUBKEY", updater_public_key(root(), "maker")}};
    }

    int count_in_log(const std::string& needle) {
        const std::string log = read_file(data_dir() / "logs" / "vantrel.log");
        int count = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
            ++count;
        }
        return count;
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

    void resume() {
        {
            std::lock_guard lock(mutex_);
            resumed_ = true;
        }
        resume_.notify_all();
    }

    void TearDown() override {
        resume();
        running_.reset();
        PageTest::TearDown();
    }

    fs::path program_;
    std::string release_;
    std::string signature_;
    std::string served_;      // what the server hands out instead of the release, when set
    bool hold_half_ = false;  // the download pauses after half until resume()
    std::mutex mutex_;
    std::condition_variable resume_;
    bool resumed_ = false;  // guarded by mutex_
    httplib::Server server_;
    std::optional<LoopbackServer> running_;
};

TEST_F(UpdatePageWindowTest, TheAnnouncedUpdateInstallsFromTheDialogAndStartsTheNewVersion) {
    // A download in progress: a stand-in yt-dlp with a child of its own.
    const auto pids = root() / "pids";
    fake_tool("yt-dlp", waiting_ytdlp_script(pids));
    WindowDriver window(run_dir(), environment(), program_);
    window.wait_for_page();
    const auto [tool, child] = start_waiting_download(window, pids, downloads());
    ASSERT_GT(child, 0);

    hold_half_ = true;
    open_dialog_from_banner(window);
    screenshot("update-dialog");
    ASSERT_TRUE(click(window, "Şimdi Güncelle"));

    // The download has started and stands at half: the dialog shows its total, locked. (The
    // updater merges chunk reports, so the last ones before the pause may not be shown yet.)
    char total[32];
    std::snprintf(total, sizeof total, "%.1f MB", static_cast<double>(release_.size()) / 1048576);
    const std::string total_part = std::string(" / ") + total + " (%";
    ASSERT_TRUE(eventually(
        [&] {
            for (const auto& line : window.execute("return window.__sizesSeen;")) {
                const std::string text = line.get<std::string>();
                if (text.find(total_part) != std::string::npos && !text.ends_with("(%100)")) {
                    return true;
                }
            }
            return false;
        },
        60s))
        << window.execute("return window.__sizesSeen;").dump();
    EXPECT_TRUE(is_disabled(window, "Yükleniyor..."));
    EXPECT_EQ(page_text(window).find("Daha Sonra"), std::string::npos);
    screenshot("update-installing");
    resume();

    // The program replaces itself and starts again as the new version; the download's
    // processes are gone.
    EXPECT_TRUE(eventually([&] { return count_in_log("Vantrel v3.7.0 başlatıldı") == 1; }, 60s))
        << read_file(data_dir() / "logs" / "vantrel.log");
    EXPECT_EQ(read_file(program_), release_);
    EXPECT_TRUE(eventually([&] { return !process_running(tool) && !process_running(child); }, 10s));
    if (process_running(child)) {
        kill(child, SIGKILL);
    }
    const int program = std::stoi(read_file(root() / "exit-status.pid"));
    kill(program, SIGTERM);
    EXPECT_EQ(window.exit_status(20s), 0);
}

TEST_F(UpdatePageWindowTest, ATamperedReleaseShowsTheErrorAndLeavesTheProgramRunning) {
    served_ = release_;
    served_[served_.size() / 2] ^= 1;
    const std::string before = read_file(program_);
    WindowDriver window(run_dir(), environment(), program_);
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
    EXPECT_EQ(count_in_log("Vantrel v3.6.0 başlatıldı"), 1);
    EXPECT_EQ(window.invoke("get_config")["ok"], true) << "the program goes on";
    EXPECT_FALSE(window.exit_status(0ms));
}

}  // namespace
}  // namespace vantrel::testing
