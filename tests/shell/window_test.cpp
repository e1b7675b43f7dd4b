// The real program on a virtual display (see with-display), driven through its page.
#include <signal.h>

#include <cerrno>
#include <sstream>

#include <atomic>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/process_state.hpp"
#include "support/temp_data_dir.hpp"
#include "window_driver.hpp"

namespace vantrel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kStartLine = "[INFO] [APP] Vantrel v3.6.0 başlatıldı";
constexpr const char* kShutdownLine = "[INFO] [APP] Vantrel kapatılıyor, süreçler temizlendi";

class WindowTest : public TempDataDir {
  protected:
    std::string log_text() { return read_file(data_dir() / "logs" / "vantrel.log"); }
    int count_lines(const std::string& needle) {
        int count = 0;
        const std::string log = log_text();
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
            ++count;
        }
        return count;
    }
    std::string visibility(WindowDriver& window) {
        return window.execute(
            "return document.visibilityState + (document.hasFocus() ? ' focused' : '');");
    }
    std::filesystem::path run_dir() { return root(); }
    // WebKit's web process of the page: a child of `program` (0 when there is none).
    static int page_process_of(const std::string& program) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string stat = read_file(entry.path() / "stat");
            const auto name_end = stat.rfind(") ");
            if (stat.find("(WebKitWebProces") == std::string::npos ||
                name_end == std::string::npos) {
                continue;
            }
            std::istringstream rest(stat.substr(name_end + 2));
            std::string state;
            std::string parent;
            rest >> state >> parent;
            if (parent == program && state != "Z") {
                return std::stoi(entry.path().filename().string());
            }
        }
        return 0;
    }
};

json ok(json value) {
    return {{"ok", true}, {"value", std::move(value)}};
}
json refused(std::string text) {
    return {{"ok", false}, {"error", std::move(text)}};
}

TEST_F(WindowTest, OpensCentredWithThePageAndAnswersThroughIt) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    EXPECT_EQ(count_lines(kStartLine), 1);

    // The settings the program loaded at start (it wrote the defaults) come back through the page.
    const json config = window.invoke("get_config");
    ASSERT_EQ(config["ok"], true) << config.dump();
    EXPECT_EQ(config["value"], json::parse(read_file(data_dir() / "config.json")));
    EXPECT_EQ(window.invoke("no_such_command"), refused("Command no_such_command not found"));
    EXPECT_EQ(window.shell("fs.read_file", {{"path", "/etc/passwd"}}),
              refused("shell operation fs.read_file is not allowed for this window"));
    EXPECT_EQ(window.shell("opener.open_url", {{"url", "file:///etc/passwd"}}),
              refused("not allowed to open URL: file:///etc/passwd"));

    // The page may use the clipboard (pasting an address, copying the report).
    EXPECT_EQ(window.execute_async(R"(const done = arguments[0];
      navigator.clipboard.writeText('https://example.com/v')
        .then(() => navigator.clipboard.readText())
        .then((text) => done(text), (error) => done(String(error)));)"),
              "https://example.com/v");

    // Centred on the 1600 x 1000 screen of with-display.
    EXPECT_EQ(window.window_rect(),
              (json{{"x", 280}, {"y", 140}, {"width", 1040}, {"height", 720}}));
    // For a person to look at: the frame after the tool check, then with the task drawer
    // open (fed through the page's own event entry point).
    std::filesystem::create_directories(VANTREL_SCREENSHOT_DIR);
    (void)eventually(
        [&] {
            return window.execute("return document.body.innerText.includes('Motor Hazır');") ==
                   true;
        },
        10s);
    const std::string shot = std::string(VANTREL_SCREENSHOT_DIR) + "/main-window.png";
    ASSERT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, shot}), 20s), 0);
    EXPECT_GT(std::filesystem::file_size(shot), 10'000u);
    const json drawn = window.execute_async(R"(const done = arguments[0];
      window.__vantrel_events([
        {event: 'download-progress', payload: {id: 'dl-1', percent: 42.5, speed: '2.1MiB/s',
          downloaded_bytes: '42MiB', total_bytes: '99MiB', eta: '00:27', status: 'downloading',
          message: 'Örnek video indiriliyor'}},
        {event: 'download-log', payload: {id: 'dl-1', level: 'accent', text: 'yt-dlp başlatıldı'}},
        {event: 'download-log', payload: {id: 'dl-1', level: 'info', text: '[download]  42.5%'}}]);
      setTimeout(() => done(document.body.innerText.includes('Canlı Görev & Konsol')), 500);)");
    EXPECT_EQ(drawn, true);
    const std::string drawer = std::string(VANTREL_SCREENSHOT_DIR) + "/main-window-drawer.png";
    ASSERT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, drawer}), 20s), 0);

    // Smaller than the minimum is not possible; maximising and restoring work.
    const json small = window.set_window_rect(400, 300);
    EXPECT_GE(small["width"].get<int>(), 900);
    EXPECT_GE(small["height"].get<int>(), 600);
    EXPECT_EQ(window.shell("window.maximize"), ok(nullptr));
    EXPECT_TRUE(eventually([&] { return window.shell("window.is_maximized") == ok(true); }));
    EXPECT_EQ(window.shell("window.unmaximize"), ok(nullptr));
    EXPECT_TRUE(eventually([&] { return window.shell("window.is_maximized") == ok(false); }));
}

TEST_F(WindowTest, UnloadableSettingsStartWithTheDefaultsInMemory) {
    // The data folder cannot be made: APPDATA names a file.
    const auto blocker = root() / "not-a-folder";
    write_file(blocker, "x");
    WindowDriver window(run_dir(), {{"APPDATA", blocker.string()}});
    window.wait_for_page();
    const json config = window.invoke("get_config");
    ASSERT_EQ(config["ok"], true) << config.dump();
    EXPECT_EQ(config["value"]["theme"], "dark");
    EXPECT_EQ(config["value"]["video_format"], "mp4");
    EXPECT_EQ(read_file(blocker), "x");
}

TEST_F(WindowTest, StaysOnItsOwnOriginAndOpensNoWindows) {
    std::atomic<int> hits = 0;
    httplib::Server server;
    server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content(
            "<script>window.webkit.messageHandlers.vantrel.postMessage({kind:'ready'})"
            "</script>",
            "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    ASSERT_TRUE(eventually([&] { return server.is_running(); }));  // stop() before this would hang
    const std::string foreign = "http://127.0.0.1:" + std::to_string(port) + "/";

    WindowDriver window(run_dir());
    window.wait_for_page();
    window.execute("location.href = arguments[0];", {foreign});
    EXPECT_EQ(window.execute("return window.open(arguments[0]) === null;", {foreign}), true);
    window.execute(
        "const frame = document.createElement('iframe'); frame.src = arguments[0];"
        "document.body.appendChild(frame);",
        {foreign});
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(hits.load(), 0);
    EXPECT_EQ(window.execute("return location.href;"), "vantrel://localhost/index.html");
    EXPECT_EQ(window.invoke("no_such_command"), refused("Command no_such_command not found"));

    server.stop();
    serving.join();
}

TEST_F(WindowTest, TitleBarDragAreaStartsAMoveAndADoubleClickToggles) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    // Record what the shell's drag script asks for (the synthetic pointer holds no real button,
    // so the shell itself moves nothing).
    window.execute(R"(const handler = window.webkit.messageHandlers.vantrel;
      const post = handler.postMessage.bind(handler);
      window.__ops = [];
      handler.postMessage = (m) => { window.__ops.push(m.op || m.kind); return post(m); };
      return null;)");
    const auto drag_point = window.execute(R"(
      for (let x = 2; x < innerWidth; x += 4) {
        const e = document.elementFromPoint(x, 24);
        if (e && e.closest('.app-drag-region') && !e.closest('.app-no-drag')) return x;
      }
      return null;)");
    const auto no_drag_point = window.execute(R"(
      const r = document.querySelector('.app-drag-region .app-no-drag').getBoundingClientRect();
      return Math.round(r.x + r.width / 2);)");
    ASSERT_TRUE(drag_point.is_number());
    const int x = drag_point;
    const int exempt = no_drag_point;
    // What the drag script asked for since the last look. Each gesture also waits out the
    // double-click time, so that no press counts as a second click.
    const auto ops = [&](const json& expected) {
        json seen = json::array();
        (void)eventually(
            [&] {
                for (const auto& op :
                     window.execute("const ops = window.__ops; window.__ops = []; return ops;")) {
                    seen.push_back(op);
                }
                return seen == expected;
            },
            2s);
        std::this_thread::sleep_for(600ms);
        return seen;
    };
    const auto move = [](int to_x, int to_y) {
        return json{{"type", "pointerMove"},
                    {"x", to_x},
                    {"y", to_y},
                    {"origin", "viewport"},
                    {"duration", 20}};
    };
    const json down = {{"type", "pointerDown"}, {"button", 0}};
    const json up = {{"type", "pointerUp"}, {"button", 0}};

    window.pointer({move(x, 24), down, move(x + 2, 25), up});
    EXPECT_EQ(ops(json::array()), json::array()) << "within 3 px it stays a click";
    window.pointer({move(x, 24), down, move(x + 20, 26), up});
    EXPECT_EQ(ops(json::array({"window.start_dragging"})), json::array({"window.start_dragging"}));
    window.pointer({move(exempt, 24), down, move(exempt + 20, 26), up});
    EXPECT_EQ(ops(json::array()), json::array()) << "app-no-drag is exempt";
    window.pointer({move(x, 24),
                    {{"type", "pointerDown"}, {"button", 2}},
                    move(x + 20, 26),
                    {{"type", "pointerUp"}, {"button", 2}}});
    EXPECT_EQ(ops(json::array()), json::array()) << "only the primary button drags";

    // A double-click on the drag area maximises, as on a system title bar.
    window.pointer({move(x, 24), down, up, down, up});
    EXPECT_TRUE(eventually([&] { return window.shell("window.is_maximized") == ok(true); }));
}

TEST_F(WindowTest, SecondStartBringsTheFirstForwardAndLeaves) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_EQ(window.shell("window.minimize"), ok(nullptr));
    ASSERT_TRUE(eventually([&] { return visibility(window) == "hidden"; }));

    const auto started = Clock::now();
    const pid_t second = spawn({VANTREL_PROGRAM});
    const auto code = wait_exit(second, 20s);
    if (!code) {
        kill(second, SIGKILL);
    }
    EXPECT_EQ(code, 0);
    EXPECT_LT(Clock::now() - started, 10s);
    EXPECT_TRUE(eventually([&] { return visibility(window) == "visible focused"; }))
        << visibility(window);
    EXPECT_EQ(count_lines(kStartLine), 2);
    EXPECT_EQ(count_lines(kShutdownLine), 0);
}

TEST_F(WindowTest, WithoutASessionBusALocalGuardHandsOver) {
    const std::string runtime = (root() / "runtime").string();
    const std::map<std::string, std::string> no_bus = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root() / "no-bus").string()},
        {"XDG_RUNTIME_DIR", runtime}};
    WindowDriver window(run_dir(), no_bus);
    window.wait_for_page();
    EXPECT_TRUE(std::filesystem::exists(runtime + "/com.korvath.vantrel.lock"));
    ASSERT_EQ(window.shell("window.minimize"), ok(nullptr));
    ASSERT_TRUE(eventually([&] { return visibility(window) == "hidden"; }));

    const pid_t second = spawn({VANTREL_PROGRAM}, no_bus);
    const auto code = wait_exit(second, 20s);
    if (!code) {
        kill(second, SIGKILL);
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(eventually([&] { return visibility(window) == "visible focused"; }))
        << visibility(window);
    EXPECT_EQ(count_lines(kStartLine), 2);
}

TEST_F(WindowTest, QuittingSweepsTwiceAndExitsWithZero) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
    EXPECT_EQ(window.exit_status(20s), 0);
    EXPECT_EQ(count_lines(kShutdownLine), 2);
    const std::string log = log_text();
    EXPECT_LT(log.find(kStartLine), log.find(kShutdownLine));
}

TEST_F(WindowTest, QuittingDuringADownloadEndsItsProcessTree) {
    // A stand-in yt-dlp in the data folder's bin (the tool lookup tries it first) that starts a
    // child of its own and then waits, as a real download would; the page's tool check only
    // gets a version.
    const auto pids = root() / "pids";
    const std::string script = R"(#!/bin/sh
case "$*" in *--version*) echo 2099.01.01; exit 0;; esac
sleep 600 &
echo "$$ $!" > "$0.pids.tmp"
mv "$0.pids.tmp" ")" + pids.string() +
                               R"("
wait
)";
    fake_tool("yt-dlp", script);

    WindowDriver window(run_dir());
    window.wait_for_page();
    window.post({{"kind", "invoke"},
                 {"cmd", "start_download"},
                 {"args",
                  {{"request",
                    {{"id", "dl-1"},
                     {"url", "https://127.0.0.1:9/v"},
                     {"media_type", "video"},
                     {"format", "mp4"},
                     {"quality", "best"},
                     {"download_dir", (root() / "out").string()}}}}}});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pids); }));
    int tool = 0;
    int child = 0;
    std::istringstream(read_file(pids)) >> tool >> child;
    ASSERT_GT(tool, 0);
    ASSERT_GT(child, 0);

    window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
    EXPECT_EQ(window.exit_status(20s), 0);
    EXPECT_EQ(count_lines(kShutdownLine), 2);
    // Ended: no such process, or one that has died and waits to be reaped by whoever adopted it.
    const auto gone = [](int pid) { return !process_running(pid); };
    EXPECT_TRUE(eventually([&] { return gone(tool) && gone(child); }, 10s))
        << read_file("/proc/" + std::to_string(tool) + "/stat") << " / "
        << read_file("/proc/" + std::to_string(child) + "/stat") << "\n"
        << log_text();
    if (!gone(child)) {
        kill(child, SIGKILL);
    }
}

TEST_F(WindowTest, RestartSweepsAndStartsAgainInTheSameProcess) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    window.post({{"kind", "shell"}, {"op", "process.restart"}, {"args", json::object()}});
    // The program replaced itself: it logged its shut-down and started once more.
    ASSERT_TRUE(eventually([&] { return count_lines(kStartLine) == 2; }));
    EXPECT_EQ(count_lines(kShutdownLine), 2);
    // The new instance owns the application: a further start hands over to it.
    const pid_t third = spawn({VANTREL_PROGRAM});
    EXPECT_EQ(wait_exit(third, 20s), 0);
    EXPECT_EQ(count_lines(kStartLine), 3);
    const int program = std::stoi(read_file(run_dir() / "exit-status.pid"));
    kill(program, SIGTERM);
    EXPECT_EQ(window.exit_status(20s), 0);
    EXPECT_EQ(count_lines(kShutdownLine), 4);
}

TEST_F(WindowTest, ACrashedPageIsStartedAfresh) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    std::string program = read_file(run_dir() / "exit-status.pid");
    program.erase(program.find_last_not_of("\n") + 1);
    const int crashed = page_process_of(program);
    ASSERT_GT(crashed, 0);
    kill(crashed, SIGKILL);
    // The driver's session ends with the page; the program loads the page in a new process.
    EXPECT_TRUE(eventually([&] {
        const int now = page_process_of(program);
        return now != 0 && now != crashed;
    }));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(window.exit_status(0ms)) << "the program keeps running";
    const std::string shot = std::string(VANTREL_SCREENSHOT_DIR) + "/after-page-crash.png";
    std::filesystem::create_directories(VANTREL_SCREENSHOT_DIR);
    EXPECT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, shot}), 20s), 0);
}

TEST_F(WindowTest, WithoutADisplayStartFailsWithCode101) {
    const auto errors = root() / "stderr.txt";
    const pid_t program =
        spawn({VANTREL_PROGRAM}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, errors);
    EXPECT_EQ(wait_exit(program, 20s), 101);
    EXPECT_NE(read_file(errors).find("Uygulama başlatılamadı: "), std::string::npos)
        << read_file(errors);
    // Settings and the start line come before the shell.
    EXPECT_EQ(count_lines(kStartLine), 1);
    EXPECT_TRUE(std::filesystem::exists(data_dir() / "config.json"));
}

}  // namespace
}  // namespace vantrel::testing
