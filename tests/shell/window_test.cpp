// The real program on a virtual display (see with-display), driven through its page.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "stand_in_download.hpp"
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
    // The answer's members arrive in the order the core wrote them in.
    const auto keys = [](const nlohmann::ordered_json& object) {
        std::vector<std::string> out;
        for (const auto& [key, value] : object.items()) {
            out.push_back(key);
        }
        return out;
    };
    const json text = window.execute_async(R"(const done = arguments[0];
      window.webkit.messageHandlers.vantrel.postMessage({kind: 'invoke', cmd: 'get_config', args: {}})
        .then(done, (error) => done(String(error)));)");
    ASSERT_TRUE(text.is_string()) << text.dump();
    EXPECT_EQ(keys(nlohmann::ordered_json::parse(text.get<std::string>())),
              keys(nlohmann::ordered_json::parse(read_file(data_dir() / "config.json"))));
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
    (void)eventually([&] {
        return window.execute("return document.body.innerText.includes('Motor Hazır');") == true;
    });
    const std::string shot = std::string(VANTREL_SCREENSHOT_DIR) + "/main-window.png";
    ASSERT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, shot})), 0);
    EXPECT_GT(std::filesystem::file_size(shot), 10'000u);
    (void)window.execute(R"(window.__vantrel_events([
        {event: 'download-progress', payload: {id: 'dl-1', percent: 42.5, speed: '2.1MiB/s',
          downloaded_bytes: '42MiB', total_bytes: '99MiB', eta: '00:27', status: 'downloading',
          message: 'Örnek video indiriliyor'}},
        {event: 'download-log', payload: {id: 'dl-1', level: 'accent', text: 'yt-dlp başlatıldı'}},
        {event: 'download-log', payload: {id: 'dl-1', level: 'info', text: '[download]  42.5%'}}]);
      return null;)");
    EXPECT_TRUE(eventually([&] {
        return window.execute("return document.body.innerText.includes('Canlı Görev & Konsol');") ==
               true;
    }));
    const std::string drawer = std::string(VANTREL_SCREENSHOT_DIR) + "/main-window-drawer.png";
    ASSERT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, drawer})), 0);

    // Smaller than the minimum is not possible; maximising and restoring work.
    const json small = window.set_window_rect(400, 300);
    EXPECT_GE(small["width"].get<int>(), 900);
    EXPECT_GE(small["height"].get<int>(), 600);
    EXPECT_EQ(window.shell("window.maximize"), ok(nullptr));
    EXPECT_TRUE(eventually([&] { return window.shell("window.is_maximized") == ok(true); }));
    EXPECT_EQ(window.shell("window.unmaximize"), ok(nullptr));
    EXPECT_TRUE(eventually([&] { return window.shell("window.is_maximized") == ok(false); }));
}

TEST_F(WindowTest, AFloodOfDownloadOutputNeverHoldsUpThePage) {
    // A stand-in yt-dlp that prints 50,000 lines as fast as it can (four in five are progress
    // rows), then a last progress row and a last line of its own, and then waits.
    std::string printed;
    std::vector<std::string> lines;
    for (int i = 1; i <= 50'000; ++i) {
        char row[80];
        std::snprintf(row, sizeof row, "[download] %5.1f%% of 100.00MiB at 2.00MiB/s ETA 00:%02d",
                      i / 500.0, i % 60);
        lines.emplace_back(i % 5 == 0 ? "[info] satır " + std::to_string(i) : row);
    }
    lines.push_back("[download]  77.7% of 100.00MiB at 9.99MiB/s ETA 12:34");
    lines.push_back("[info] sel sonu");
    for (const auto& line : lines) {
        printed += line + "\n";
    }
    write_file(root() / "flood.txt", printed);
    fake_tool("yt-dlp", R"(#!/bin/sh
case "$*" in *--version*) echo 2099.01.01; exit 0;; esac
cat ")" + (root() / "flood.txt").string() +
                            R"("
exec sleep 600
)");

    WindowDriver window(run_dir());
    window.wait_for_page();
    // The longest wait between two animation frames of the page from here on, and the largest
    // batch of events the shell handed over.
    window.execute(R"(window.__gap = 0;
      window.__batch = 0;
      let last = 0;
      const tick = (t) => {
        if (last) window.__gap = Math.max(window.__gap, t - last);
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      const deliver = window.__vantrel_events;
      window.__vantrel_events = (batch) => {
        window.__batch = Math.max(window.__batch, batch.length);
        return deliver(batch);
      };
      return null;)");
    window.post(start_download_message("dl-flood", root() / "out"));

    // The console ends with exactly the last 201 lines printed, the drawer with the last row.
    const std::vector<std::string> expected(lines.end() - 201, lines.end());
    const auto console = [&] {
        return window.execute(
            "return Array.from(document.querySelectorAll('[data-console] > div'),"
            " (row) => row.textContent);");
    };
    const auto drawer = [&] {
        return window
            .execute(
                "const d = document.querySelector('[data-drawer]'); return d ? d.innerText : '';")
            .get<std::string>();
    };
    EXPECT_TRUE(eventually([&] { return console() == json(expected); }))
        << console().dump().substr(0, 2000);
    const std::string shown = drawer();
    EXPECT_NE(shown.find("İndiriliyor: %77.7"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Kalan: 12:34"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Hız: 9.99MiB/s"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Loglar (201)"), std::string::npos) << shown;
    // The page got the flood in small batches, and frames went on all along (a generous limit,
    // for a heavily loaded machine; the bench holds the goal).
    EXPECT_LE(window.execute("return window.__batch;").get<int>(), 64);
    EXPECT_LT(window.execute("return window.__gap;").get<double>(), 3000.0);

    EXPECT_EQ(window.invoke("cancel_download", {{"id", "dl-flood"}}), ok(nullptr));
    EXPECT_TRUE(eventually([&] { return drawer().find("İndiriliyor") == std::string::npos; }));
}

TEST_F(WindowTest, StartsDarkAndGivesTheWindowManagerEveryIconSize) {
    // Started as a person would (no driver), watched on the screen from the first frame on.
    const auto out = root() / "probe.txt";
    const pid_t probe = spawn({"/bin/sh", "-c",
                               std::string("exec \"") + VANTREL_PAINT_PROBE + "\" \"" +
                                   VANTREL_PROGRAM + "\" > \"" + out.string() + "\""});
    ASSERT_EQ(wait_exit(probe), 0) << read_file(out);
    std::istringstream fields(read_file(out));
    std::string name;
    std::string paint_ms;
    std::string frame_name;
    std::string first_frame;
    std::string pid_name;
    int program = 0;
    fields >> name >> paint_ms >> frame_name >> first_frame >> pid_name >> program;
    ASSERT_GT(program, 0) << read_file(out);
    EXPECT_EQ(first_frame, "dark") << "the first frame must not be the toolkit's light grey";

    // The icon reaches the window in the sizes the window manager draws.
    const auto icons = root() / "icons.txt";
    const pid_t xprop =
        spawn({"/bin/sh", "-c",
               "for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do"
               " xprop -id $w _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)'; done > \"" +
                   icons.string() + "\""});
    EXPECT_EQ(wait_exit(xprop), 0);
    const std::string sizes = read_file(icons);
    for (int size : {16, 32, 48, 128}) {
        const std::string want = "Icon (" + std::to_string(size) + " x " + std::to_string(size);
        EXPECT_NE(sizes.find(want), std::string::npos) << want << " in:\n" << sizes;
    }
    kill(program, SIGTERM);
    EXPECT_TRUE(eventually([&] { return !process_running(program); }));
}

TEST_F(WindowTest, AtTheMinimumWidthEveryTabLabelShowsWhole) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    const json size = window.set_window_rect(900, 600);
    ASSERT_EQ(size["width"], 900) << size.dump();
    // Each label is laid out, not cut and not scrolled away; the tab strip needs no scrolling.
    const auto labels = [&] {
        return window.execute(R"(
          const nav = document.querySelector('nav[aria-label="Sekmeler"]');
          const box = nav.getBoundingClientRect();
          const out = { fits: nav.scrollWidth <= nav.clientWidth, labels: [] };
          for (const button of document.querySelectorAll('[data-tab-button]')) {
            const label = button.querySelector('span');
            const r = label.getBoundingClientRect();
            const whole = r.width > 0 && label.scrollWidth <= Math.ceil(r.width) &&
              r.left >= box.left - 0.5 && r.right <= box.right + 0.5 && r.right <= innerWidth;
            out.labels.push(whole ? label.textContent : 'cut: ' + label.textContent);
          }
          return out;)");
    };
    const json expected = {
        {"fits", true},
        {"labels",
         {"Tekli İndir", "Oynatma Listesi", "Toplu İndir", "Kick Studio", "Geçmiş", "Ayarlar"}}};
    EXPECT_TRUE(eventually([&] { return labels() == expected; })) << labels().dump();
    // The engine text shows too, once the tool check has answered.
    EXPECT_TRUE(eventually([&] {
        return window.execute(
                   "const t = document.querySelector('[data-engine] span:last-child');"
                   "return t !== null && t.getBoundingClientRect().width > 0;") == true;
    }));
    std::filesystem::create_directories(VANTREL_SCREENSHOT_DIR);
    const std::string shot = std::string(VANTREL_SCREENSHOT_DIR) + "/main-window-900.png";
    EXPECT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, shot})), 0);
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
    // A frame of the page's own origin, asked for after the foreign ones: once it has loaded,
    // the shell has decided on every navigation before it.
    EXPECT_EQ(window.execute_async(R"(const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.onload = () => done('loaded');
      frame.src = 'vantrel://localhost/logo-56.png';
      document.body.appendChild(frame);)"),
              "loaded");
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
    // so the shell itself moves nothing), and count the releases the page has seen, so each
    // gesture is known to be over before it is judged.
    window.execute(R"(const handler = window.webkit.messageHandlers.vantrel;
      const post = handler.postMessage.bind(handler);
      window.__ops = [];
      window.__ups = 0;
      addEventListener('mouseup', () => { window.__ups += 1; }, true);
      handler.postMessage = (m) => { window.__ops.push(m.op || m.kind); return post(m); };
      return null;)");
    // Points of the drag area, each far enough from the one before that no two presses can
    // count as a double-click, however late a busy machine delivers them.
    const json drag_points = window.execute(R"(
      const points = [];
      for (let x = 2; x < innerWidth && points.length < 4; x += 2) {
        const e = document.elementFromPoint(x, 24);
        const dragging = e && e.closest('.app-drag-region') && !e.closest('.app-no-drag');
        if (dragging && (points.length === 0 || x - points[points.length - 1] >= 24)) points.push(x);
      }
      return points;)");
    const auto no_drag_point = window.execute(R"(
      const r = document.querySelector('.app-drag-region .app-no-drag').getBoundingClientRect();
      return Math.round(r.x + r.width / 2);)");
    ASSERT_EQ(drag_points.size(), 4u) << drag_points.dump();
    const int exempt = no_drag_point;
    int ups = 0;
    // Performs one gesture, waits until the page has seen its `releases`, and returns what the
    // drag script asked for meanwhile.
    const auto gesture = [&](const json& steps, int releases = 1) {
        window.pointer(steps);
        ups += releases;
        EXPECT_TRUE(eventually([&] { return window.execute("return window.__ups;") == ups; }))
            << window.execute("return window.__ups;");
        return window.execute("const ops = window.__ops; window.__ops = []; return ops;");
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

    const int click_x = drag_points[0];
    const int drag_x = drag_points[1];
    EXPECT_EQ(gesture({move(click_x, 24), down, move(click_x + 2, 25), up}), json::array())
        << "within 3 px it stays a click";
    EXPECT_EQ(gesture({move(drag_x, 24), down, move(drag_x + 20, 26), up}),
              json::array({"window.start_dragging"}));
    EXPECT_EQ(gesture({move(exempt, 24), down, move(exempt + 20, 26), up}), json::array())
        << "app-no-drag is exempt";
    const int right_x = drag_points[2];
    EXPECT_EQ(gesture({move(right_x, 24),
                       {{"type", "pointerDown"}, {"button", 2}},
                       move(right_x + 20, 26),
                       {{"type", "pointerUp"}, {"button", 2}}}),
              json::array())
        << "only the primary button drags";

    // A double-click on the drag area maximises, as on a system title bar.
    const int double_x = drag_points[3];
    EXPECT_EQ(gesture({move(double_x, 24), down, up, down, up}, 2),
              json::array({"window.internal_toggle_maximize"}));
    EXPECT_TRUE(eventually([&] { return window.shell("window.is_maximized") == ok(true); }));
}

TEST_F(WindowTest, SecondStartBringsTheFirstForwardAndLeaves) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_EQ(window.shell("window.minimize"), ok(nullptr));
    ASSERT_TRUE(eventually([&] { return visibility(window) == "hidden"; }));

    const auto started = Clock::now();
    const pid_t second = spawn({VANTREL_PROGRAM});
    const auto code = wait_exit(second);
    if (!code) {
        kill(second, SIGKILL);
    }
    EXPECT_EQ(code, 0);
    // Handed over at once, not after the bus's call time-out (25 s).
    EXPECT_LT(Clock::now() - started, patience(std::chrono::seconds(10)));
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

    // A client that connects and says nothing stops nothing: the page goes on answering and a
    // real later start still hands over while that client is connected.
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = runtime + "/com.korvath.vantrel.sock";
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(window.invoke("no_such_command"), refused("Command no_such_command not found"));

    const pid_t second = spawn({VANTREL_PROGRAM}, no_bus);
    const auto code = wait_exit(second);
    if (!code) {
        kill(second, SIGKILL);
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(eventually([&] { return visibility(window) == "visible focused"; }))
        << visibility(window);
    EXPECT_EQ(count_lines(kStartLine), 2);
    close(silent);
}

// A start with a session bus and one without share one runtime folder: whichever comes second
// hands over to the first, never runs beside it on the same data folder.
TEST_F(WindowTest, StartsWithAndWithoutABusFindEachOther) {
    const std::string runtime = (root() / "runtime").string();
    const std::map<std::string, std::string> bus = {{"XDG_RUNTIME_DIR", runtime}};
    const std::map<std::string, std::string> no_bus = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root() / "no-bus").string()},
        {"XDG_RUNTIME_DIR", runtime}};
    struct Case {
        const char* name;
        const std::map<std::string, std::string>& first;
        const std::map<std::string, std::string>& second;
    };
    for (const Case& c :
         {Case{"bus, then none", bus, no_bus}, Case{"none, then bus", no_bus, bus}}) {
        SCOPED_TRACE(c.name);
        const auto dir = run_dir() / c.name;
        std::filesystem::create_directories(dir);
        const int starts = count_lines(kStartLine);
        WindowDriver window(dir, c.first);
        window.wait_for_page();
        ASSERT_EQ(window.shell("window.minimize"), ok(nullptr));
        ASSERT_TRUE(eventually([&] { return visibility(window) == "hidden"; }));

        const pid_t second = spawn({VANTREL_PROGRAM}, c.second);
        const auto code = wait_exit(second, patience(std::chrono::seconds(30)));
        if (!code) {
            kill(second, SIGKILL);
            waitpid(second, nullptr, 0);
        }
        ASSERT_EQ(code, 0) << "the second start ran beside the first";
        EXPECT_TRUE(eventually([&] { return visibility(window) == "visible focused"; }))
            << visibility(window);
        EXPECT_EQ(count_lines(kStartLine), starts + 2);
        window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
        EXPECT_EQ(window.exit_status(), 0);
    }
}

TEST_F(WindowTest, QuittingSweepsOnceAndExitsWithZero) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
    EXPECT_EQ(window.exit_status(), 0);
    EXPECT_EQ(count_lines(kShutdownLine), 1);
    const std::string log = log_text();
    EXPECT_LT(log.find(kStartLine), log.find(kShutdownLine));
}

TEST_F(WindowTest, QuittingDuringADownloadEndsItsProcessTree) {
    const auto pids = root() / "pids";
    fake_tool("yt-dlp", waiting_ytdlp_script(pids));

    WindowDriver window(run_dir());
    window.wait_for_page();
    const auto [tool, child] = start_waiting_download(window, pids, root() / "out");
    ASSERT_GT(tool, 0);
    ASSERT_GT(child, 0);

    window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
    EXPECT_EQ(window.exit_status(), 0);
    EXPECT_EQ(count_lines(kShutdownLine), 1);
    // Ended: no such process, or one that has died and waits to be reaped by whoever adopted it.
    const auto gone = [](int pid) { return !process_running(pid); };
    EXPECT_TRUE(eventually([&] { return gone(tool) && gone(child); }))
        << read_file("/proc/" + std::to_string(tool) + "/stat") << " / "
        << read_file("/proc/" + std::to_string(child) + "/stat") << "\n"
        << log_text();
    if (!gone(child)) {
        kill(child, SIGKILL);
    }
}

// Killed outright (as a crash ends it), the program runs none of its own code on the way out:
// its download (yt-dlp and the child it started, as ffmpeg) and its probe end all the same.
TEST_F(WindowTest, AProgramKilledOutrightTakesItsDownloadAndProbeWithIt) {
    const auto pids = root() / "pids";
    const auto probe_pid = root() / "probe.pid";
    std::string script = waiting_ytdlp_script(pids);
    script.insert(script.find('\n') + 1, "case \"$*\" in *--dump-single-json*) echo $$ >'" +
                                             probe_pid.string() + "'; exec sleep 600;; esac\n");
    fake_tool("yt-dlp", script);

    WindowDriver window(run_dir());
    window.wait_for_page();
    const auto [tool, child] = start_waiting_download(window, pids, root() / "out");
    ASSERT_GT(tool, 0);
    ASSERT_GT(child, 0);
    window.post({{"kind", "invoke"},
                 {"cmd", "fetch_metadata"},
                 {"args", {{"url", "https://127.0.0.1:9/v"}}}});
    pid_t probe = 0;
    ASSERT_TRUE(eventually([&] { return std::ifstream(probe_pid) >> probe && probe > 0; }));

    const int program = std::stoi(read_file(run_dir() / "exit-status.pid"));
    ASSERT_EQ(kill(program, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(run_dir() / "exit-status"); }));
    const auto gone = [&] {
        return std::ranges::none_of(std::vector<pid_t>{tool, child, probe}, process_running);
    };
    EXPECT_TRUE(eventually(gone)) << process_name(tool) << " " << process_name(child) << " "
                                  << process_name(probe);
    for (pid_t pid : {tool, child, probe}) {
        kill(pid, SIGKILL);  // whatever the test found still running ends with it
    }
}

// Closing the window while the driver waits for screenshots, the page waits for answers to its
// calls and a download's output streams in ends the program with 0, never by a signal. Closed
// in turns by the driver and by the page, a few times, since the race is narrow.
TEST_F(WindowTest, ClosingWithWorkInFlightExitsWithZero) {
    // Probes never answer (their pids are noted: the exit sweep must end them); downloads
    // print progress rows without end.
    const auto probes = root() / "probes";
    fake_tool("yt-dlp", R"(#!/bin/sh
case "$*" in
  *--version*) echo 2099.01.01; exit 0;;
  *--dump-single-json*) echo $$ >>")" +
                            probes.string() +
                            R"("; exec sleep 600;;
esac
i=0
while :; do i=$((i + 1)); echo "[download]  $((i % 100)).0% of 10.00MiB at 1.00MiB/s ETA 00:09"; done
)");
    // However the test ends, the probes it left waiting end with it.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)>
        end_probes(&probes, [](const std::filesystem::path* file) {
            std::ifstream pids(*file);
            for (pid_t pid = 0; pids >> pid;) {
                kill(pid, SIGKILL);
            }
        });
    const auto noted_probes = [&] {
        std::ifstream file(probes);
        return std::vector<pid_t>(std::istream_iterator<pid_t>(file),
                                  std::istream_iterator<pid_t>());
    };
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const auto dir = run_dir() / ("round-" + std::to_string(round));
        std::filesystem::create_directories(dir);
        WindowDriver window(dir);
        window.wait_for_page();
        window.post(start_download_message("dl-" + std::to_string(round), root() / "out"));
        ASSERT_TRUE(eventually([&] { return count_lines("İndirme başlatıldı") == round + 1; }));
        // Calls the page waits on: a probe that never answers, and quick ones.
        for (int i = 0; i < 4; ++i) {
            window.post({{"kind", "invoke"},
                         {"cmd", "fetch_metadata"},
                         {"args", {{"url", "https://127.0.0.1:9/v" + std::to_string(i)}}}});
            window.post({{"kind", "invoke"}, {"cmd", "get_history"}, {"args", json::object()}});
        }
        // Screenshots asked one after another on three connections, until the window is gone.
        std::atomic<int> shots = 0;
        std::vector<std::jthread> shooters;
        for (int i = 0; i < 3; ++i) {
            shooters.emplace_back([&](std::stop_token stop) {
                while (!stop.stop_requested() && !window.screenshot().empty()) {
                    ++shots;
                }
            });
        }
        ASSERT_TRUE(eventually([&] { return shots >= 3; }));
        ASSERT_TRUE(eventually([&] { return noted_probes().size() == 4u * (round + 1); }));
        if (round % 2 == 0) {
            window.close_window();
        } else {
            window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
        }
        EXPECT_EQ(window.exit_status(), 0) << log_text();
        // The probes the program left waiting ended with it.
        EXPECT_TRUE(
            eventually([&] { return std::ranges::none_of(noted_probes(), process_running); }));
    }
    EXPECT_EQ(count_lines(kShutdownLine), 4);
}

TEST_F(WindowTest, RestartSweepsAndStartsAgainInTheSameProcess) {
    WindowDriver window(run_dir());
    window.wait_for_page();
    window.post({{"kind", "shell"}, {"op", "process.restart"}, {"args", json::object()}});
    // The program replaced itself: it logged its shut-down and started once more.
    ASSERT_TRUE(eventually([&] { return count_lines(kStartLine) == 2; }));
    EXPECT_EQ(count_lines(kShutdownLine), 1);
    // It gave up its bus name while it still held it (the program's standard error goes to the
    // driver's log).
    EXPECT_EQ(read_file(run_dir() / "webdriver.log").find("g_application_get_dbus_connection"),
              std::string::npos)
        << read_file(run_dir() / "webdriver.log");
    // The new instance owns the application: a further start hands over to it.
    const pid_t third = spawn({VANTREL_PROGRAM});
    EXPECT_EQ(wait_exit(third), 0);
    EXPECT_EQ(count_lines(kStartLine), 3);
    const int program = std::stoi(read_file(run_dir() / "exit-status.pid"));
    kill(program, SIGTERM);
    EXPECT_EQ(window.exit_status(), 0);
    EXPECT_EQ(count_lines(kShutdownLine), 2);
}

TEST_F(WindowTest, ACrashedPageIsStartedAfresh) {
    const auto runs = root() / "tool-runs";
    fake_tool("yt-dlp", "#!/bin/sh\necho run >>'" + runs.string() + "'\necho 2023.03.04\n");
    const auto count_runs = [&] { return std::ranges::count(read_file(runs), '\n'); };
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(eventually([&] { return count_runs() > 0; }));
    const auto runs_before = count_runs();
    std::string program = read_file(run_dir() / "exit-status.pid");
    program.erase(program.find_last_not_of("\n") + 1);
    const int crashed = page_process_of(program);
    ASSERT_GT(crashed, 0);
    kill(crashed, SIGKILL);
    // The driver's session ends with the page; the program loads the page in a new process,
    // and the new page checks the tools again, as a page does when it starts.
    EXPECT_TRUE(eventually([&] {
        const int now = page_process_of(program);
        return now != 0 && now != crashed;
    }));
    EXPECT_TRUE(eventually([&] { return count_runs() > runs_before; })) << count_runs();
    EXPECT_FALSE(window.exit_status(0ms)) << "the program keeps running";
    const std::string shot = std::string(VANTREL_SCREENSHOT_DIR) + "/after-page-crash.png";
    std::filesystem::create_directories(VANTREL_SCREENSHOT_DIR);
    EXPECT_EQ(wait_exit(spawn({VANTREL_SCREENSHOT, shot})), 0);
}

// Tool installations cut short by a crash leave their staged and kept files in `bin`; the
// running instance removes them at start, and a later start that hands over touches nothing
// (the running instance may be installing).
TEST_F(WindowTest, ToolInstallLeftoversAreRemovedAtStartByTheRunningInstance) {
    const auto bin = data_dir() / "bin";
    write_file(bin / "ffmpeg", "tool");
    write_file(bin / ".ffmpeg.part-Ab12Cd", "new, never put in place");
    write_file(bin / ".ffprobe.old-Zz99aa", "old, never removed");
    WindowDriver window(run_dir());
    window.wait_for_page();
    const auto names = [&] {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(bin)) {
            out.insert(entry.path().filename().string());
        }
        return out;
    };
    EXPECT_EQ(names(), std::set<std::string>{"ffmpeg"});

    write_file(bin / ".yt-dlp.part-Run123", "an installation under way");
    EXPECT_EQ(wait_exit(spawn({VANTREL_PROGRAM})), 0);
    EXPECT_EQ(names(), (std::set<std::string>{"ffmpeg", ".yt-dlp.part-Run123"}));
}

TEST_F(WindowTest, WithoutADisplayStartFailsWithCode101) {
    const auto errors = root() / "stderr.txt";
    const pid_t program =
        spawn({VANTREL_PROGRAM}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, errors);
    EXPECT_EQ(wait_exit(program), 101);
    EXPECT_NE(read_file(errors).find("Uygulama başlatılamadı: "), std::string::npos)
        << read_file(errors);
    // Settings and the start line come before the shell.
    EXPECT_EQ(count_lines(kStartLine), 1);
    EXPECT_TRUE(std::filesystem::exists(data_dir() / "config.json"));
}

}  // namespace
}  // namespace vantrel::testing
