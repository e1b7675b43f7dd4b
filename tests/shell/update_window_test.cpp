// The self-update in the real program: a test build copied into a folder of its own, a
// loopback update server offering a signed newer build, all driven from the page's script.
#include <signal.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/config.hpp"
#include "release_server.hpp"
#include "stand_in_download.hpp"
#include "support/process_state.hpp"
#include "support/temp_data_dir.hpp"
#include "window_driver.hpp"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

class UpdateWindowTest : public TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // The page's own start-up check would otherwise install the offered update by itself
        // (the default settings allow it); these tests drive the updater alone.
        AppConfig config = AppConfig::defaults();
        config.auto_update_on_startup = false;
        fs::create_directories(data_dir());
        write_file(data_dir() / "config.json", config_pretty_json_text(config));
        program_ = root() / "app" / "vantrel";
        release_.emplace(VANTREL_TEST_BUILD, program_, root());
        ASSERT_FALSE(release_->bytes().empty());
        ASSERT_GT(release_->port(), 0);
    }

    // Records the page's update progress events as the shell hands them over.
    static void record_update_events(WindowDriver& window) {
        window.execute(R"(window.__update_events = [];
          const deliver = window.__vantrel_events;
          window.__vantrel_events = (batch) => {
            for (const e of batch) {
              if (e.event === 'update-download-progress') window.__update_events.push(e.payload);
            }
            return deliver(batch);
          };
          return null;)");
    }

    fs::path program_;
    std::optional<ReleaseServer> release_;
};

TEST_F(UpdateWindowTest, InstallsTheSignedReleaseEndsDownloadsAndStartsTheNewVersion) {
    // A download in progress: a stand-in yt-dlp with a child of its own.
    const auto pids = root() / "pids";
    fake_tool("yt-dlp", waiting_ytdlp_script(pids));
    WindowDriver window(root(), release_->environment(), program_);
    window.wait_for_page();
    EXPECT_EQ(window.execute("return window.__vantrel_updater.server;"),
              release_->base_url() + "/updates/vantrel");
    const auto [tool, child] = start_waiting_download(window, pids, root() / "out");
    ASSERT_GT(child, 0);

    const json found = window.shell("updater.check");
    ASSERT_EQ(found["ok"], true) << found.dump();
    EXPECT_EQ(found["value"]["version"], "3.7.0");
    EXPECT_EQ(found["value"]["current_version"], "3.6.0");
    EXPECT_EQ(found["value"]["notes"], "Daha hızlı indirme");
    EXPECT_EQ(found["value"]["date"], "2026-12-14T10:00:00Z");

    ASSERT_EQ(window.shell("event.listen", {{"event", "update-download-progress"}})["ok"], true);
    record_update_events(window);
    const json installed =
        window.shell("updater.download_and_install", {{"id", found["value"]["id"]}});
    ASSERT_EQ(installed, (json{{"ok", true}, {"value", nullptr}})) << installed.dump();
    EXPECT_EQ(read_file(program_), release_->bytes());
    struct stat st {};
    ASSERT_EQ(::stat(program_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    json events;
    ASSERT_TRUE(eventually([&] {
        events = window.execute("return window.__update_events;");
        return !events.empty() && events.back()["event"] == "Finished";
    }));
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.front()["data"]["content_length"], release_->bytes().size());
    uint64_t received = 0;
    for (const auto& e : events) {
        if (e["event"] == "Progress") {
            received += e["data"]["chunk_length"].get<uint64_t>();
        }
    }
    EXPECT_EQ(received, release_->bytes().size());

    // Restart: the exit sweep ends the download's processes, then the new file starts.
    window.post({{"kind", "shell"}, {"op", "process.restart"}, {"args", json::object()}});
    EXPECT_TRUE(eventually([&] { return log_count("Vantrel v3.7.0 başlatıldı") == 1; }))
        << read_file(data_dir() / "logs" / "vantrel.log");
    EXPECT_EQ(log_count("Vantrel v3.6.0 başlatıldı"), 1);
    EXPECT_EQ(log_count("Vantrel kapatılıyor, süreçler temizlendi"), 1);
    EXPECT_TRUE(eventually([&] { return !process_running(tool) && !process_running(child); }));
    if (process_running(child)) {
        kill(child, SIGKILL);
    }

    // The new version owns the application: a further start hands over to it.
    EXPECT_EQ(wait_exit(spawn({program_.string()}, release_->environment())), 0);
    EXPECT_EQ(log_count("Vantrel v3.7.0 başlatıldı"), 2);
    const int program = std::stoi(read_file(root() / "exit-status.pid"));
    kill(program, SIGTERM);
    EXPECT_EQ(window.exit_status(), 0);
}

TEST_F(UpdateWindowTest, ATamperedReleaseLeavesTheProgramRunningAsItWas) {
    release_->served = release_->bytes();
    release_->served[release_->served.size() / 2] ^= 1;
    const std::string before = read_file(program_);
    WindowDriver window(root(), release_->environment(), program_);
    window.wait_for_page();

    const json found = window.shell("updater.check");
    ASSERT_EQ(found["ok"], true) << found.dump();
    const json installed =
        window.shell("updater.download_and_install", {{"id", found["value"]["id"]}});
    EXPECT_EQ(installed["ok"], false);
    EXPECT_NE(installed["error"].get<std::string>().find("imzası doğrulanamadı"), std::string::npos)
        << installed.dump();
    EXPECT_EQ(read_file(program_), before);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(window.invoke("get_config")["ok"], true) << "the program goes on";
    EXPECT_FALSE(window.exit_status(0ms));
}

TEST_F(UpdateWindowTest, UpdateDownloadsLeftUnfinishedAreRemovedAtStartAndAtTheEnd) {
    const fs::path folder = program_.parent_path();
    const std::string before = read_file(program_);
    auto staged = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(".vantrel.update-")) {
                files.push_back(entry.path());
            }
        }
        return files;
    };
    // What an earlier run left when it ended during a download.
    write_file(folder / ".vantrel.update-Old123", std::string(1 << 20, 'x'));
    release_->hold_half = true;
    WindowDriver window(root(), release_->environment(), program_);
    window.wait_for_page();
    EXPECT_TRUE(staged().empty());

    const json found = window.shell("updater.check");
    ASSERT_EQ(found["ok"], true) << found.dump();
    window.post({{"kind", "shell"},
                 {"op", "updater.download_and_install"},
                 {"args", {{"id", found["value"]["id"]}}}});
    const size_t half = release_->bytes().size() / 2;
    ASSERT_TRUE(eventually([&] {
        const auto files = staged();
        return files.size() == 1 && fs::file_size(files[0]) >= half;
    }));
    // A second start hands over and leaves the running instance's download alone.
    EXPECT_EQ(wait_exit(spawn({program_.string()}, release_->environment()), patience(20s)), 0);
    EXPECT_EQ(staged().size(), 1u);

    // Ended during the download: nothing of it stays, and the program is as it was.
    const int program = std::stoi(read_file(root() / "exit-status.pid"));
    kill(program, SIGTERM);
    EXPECT_EQ(window.exit_status(patience(20s)), 0);
    EXPECT_TRUE(staged().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(read_file(program_), before);
}

TEST_F(UpdateWindowTest, AReleaseBuildTakesNoUpdateServerFromTheEnvironment) {
    WindowDriver window(root(),
                        release_->environment());  // the program itself, built without a key
    window.wait_for_page();
    // This tree's build has no key: the check fails as an unreachable server would.
    const json found = window.shell("updater.check");
    EXPECT_EQ(found["ok"], false) << found.dump();
    EXPECT_EQ(release_->requests(), 0);
    const std::string server = window.execute("return window.__vantrel_updater.server;");
    EXPECT_TRUE(server.starts_with("https://") && server.ends_with("/updates/vantrel")) << server;
}

}  // namespace
}  // namespace vantrel::testing
