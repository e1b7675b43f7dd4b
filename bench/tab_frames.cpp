// The tabs that hold long lists, in the real program on a virtual display (run it through
// bench/tab-frames): the longest gap between two animation frames of the page while a user
// types a search through 200 history entries, and while the batch tab takes 10 and then 1,000
// addresses, starts, runs through its items and stops. Each list figure stands beside a
// yardstick taken in the same run (the same typing into a field with no list behind it; the
// same steps with 10 addresses), since a loaded machine slows both alike. The goal: no frame
// gap beyond 50 ms with the long lists.
//   vantrel_tab_frames_bench [history|batch]...      (both when none is named)
// VANTREL_BENCH_PROGRAM names another build of the program to drive (e.g. one built from the
// code before a change), so two builds can be measured in turns in the same sitting.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "models/config.hpp"
#include "platform/child_process.hpp"
#include "window_driver.hpp"

using namespace vantrel::testing;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr double kGoalMs = 50.0;

// Frame gaps seen by requestAnimationFrame from `reset` until `read`.
constexpr const char* kMonitor = R"(
  if (!window.__frames) {
    const m = window.__frames = { gaps: [], last: 0 };
    m.reset = () => { m.gaps = []; m.last = 0; };
    const tick = (t) => { if (m.last) m.gaps.push(t - m.last); m.last = t;
                          requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  }
  window.__frames.reset();
  return null;)";

constexpr const char* kRead = R"(
  const gaps = [...window.__frames.gaps].sort((a, b) => a - b);
  return { frames: gaps.length, longest: gaps.length ? gaps[gaps.length - 1] : 0,
           p95: gaps.length ? gaps[Math.floor(gaps.length * 0.95)] : 0,
           over: gaps.filter((g) => g > arguments[0]).length };)";

// React tracks a field's value itself: set it through the prototype's setter, then say so.
constexpr const char* kSetField = R"(
  const field = document.querySelector(arguments[0]);
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype
                                                     : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  return null;)";

constexpr const char* kClick = R"(
  const button = [...document.querySelectorAll('button')].find(
    (b) => b.innerText.trim() === arguments[0] && !b.disabled);
  if (button) button.click();
  return !!button;)";

struct Frames {
    int frames = 0;
    double longest = 0;
    double p95 = 0;
    int over = 0;       // frames beyond the goal
    double cpu_ms = 0;  // processor time of the program and its web processes
};

// Processor time used so far by the program started in `root` and its descendants (the web
// processes that run and draw the page), in ms. Unlike frame gaps it hardly grows when other
// work shares the machine.
double program_cpu_ms(const std::filesystem::path& root) {
    std::ifstream pid_file(root / "exit-status.pid");
    pid_t program = 0;
    if (!(pid_file >> program)) {
        return 0;
    }
    std::vector<pid_t> processes = vantrel::platform::find_descendants(program);
    processes.push_back(program);
    double ticks = 0;
    for (const pid_t pid : processes) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos) {
            continue;  // gone meanwhile
        }
        // After the command name in parentheses: fields 3 on; utime and stime are 14 and 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string skip;
        double user = 0;
        double system = 0;
        for (int field = 3; field <= 13; ++field) {
            fields >> skip;
        }
        if (fields >> user >> system) {
            ticks += user + system;
        }
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Frames read_frames(WindowDriver& window) {
    // Two more frames, so the frame that drew the last change is counted.
    (void)window.execute_async(
        "requestAnimationFrame(() => requestAnimationFrame(() => arguments[0](null)));");
    const json r = window.execute(kRead, {kGoalMs});
    return {r["frames"].get<int>(), r["longest"].get<double>(), r["p95"].get<double>(),
            r["over"].get<int>()};
}

// Frame gaps from `act` until `done` holds in the page (a script returning true).
Frames measure(WindowDriver& window, const std::function<void()>& act, const std::string& done) {
    (void)window.execute(kMonitor);
    act();
    if (!eventually([&] { return window.execute(done) == true; }, 300s)) {
        std::fprintf(stderr, "the page never reached: %s\n", done.c_str());
        std::exit(1);
    }
    return read_frames(window);
}

// `measure`, with the processor time the program started in `root` spent meanwhile.
Frames measure_cpu(WindowDriver& window, const std::filesystem::path& root,
                   const std::function<void()>& act, const std::string& done) {
    const double before = program_cpu_ms(root);
    Frames frames = measure(window, act, done);
    frames.cpu_ms = program_cpu_ms(root) - before;
    return frames;
}

bool page_has(WindowDriver& window, const std::string& text) {
    return window.execute("return document.body.innerText.includes(arguments[0]);", {text}) == true;
}

void open_tab(WindowDriver& window, const std::string& label) {
    (void)window.execute(R"(
      [...document.querySelectorAll('header nav button')]
        .find((b) => b.innerText.trim() === arguments[0]).click();
      return null;)",
                         {label});
}

// Real key presses through WebKit's input path, `pause` apart: "kayıt 1 konser", taken back,
// then "MP3".
void type_search(WindowDriver& window, const std::string& field) {
    (void)window.execute("document.querySelector(arguments[0]).focus(); return null;", {field});
    json steps = json::array();
    const auto press = [&](const std::string& key) {
        steps.push_back({{"type", "keyDown"}, {"value", key}});
        steps.push_back({{"type", "keyUp"}, {"value", key}});
        steps.push_back({{"type", "pause"}, {"duration", 40}});
    };
    for (const char* key : {"k", "a", "y", "ı", "t", " ", "1", " ", "k", "o", "n", "s", "e", "r"}) {
        press(key);
    }
    for (int i = 0; i < 14; ++i) {
        press("\xEE\x80\x83");  // U+E003, WebDriver's Backspace
    }
    for (const char* key : {"M", "P", "3"}) {
        press(key);
    }
    window.keys(steps);
}

bool met(const Frames& frames) {
    return frames.longest <= kGoalMs;
}

void report(const std::string& what, const Frames& list, const Frames& yardstick,
            const std::string& yardstick_name, bool counted = true) {
    std::printf(
        "%-26s longest frame %6.1f ms, 95th %5.1f ms (%4d frames, %d over %.0f ms)   %s: "
        "%6.1f ms, 95th %5.1f ms, %d over  %s\n",
        what.c_str(), list.longest, list.p95, list.frames, list.over, kGoalMs,
        yardstick_name.c_str(), yardstick.longest, yardstick.p95, yardstick.over,
        !counted || met(list) ? "" : "MISSED");
    if (list.cpu_ms > 0) {
        std::printf("%-26s processor time %6.0f ms   %s: %6.0f ms\n", "", list.cpu_ms,
                    yardstick_name.c_str(), yardstick.cpu_ms);
    }
}

// A data folder whose yt-dlp is a stand-in that "downloads" in VANTREL_BENCH_ITEM_SECONDS
// (0.3 unless set: a real download takes longer still, and items that end at once pile a
// dozen item changes, toasts and history reloads into each frame), with settings that download
// into its own folder.
std::filesystem::path make_data_folder(const std::filesystem::path& root, const json& history) {
    const auto data = root / "Vantrel";
    std::filesystem::create_directories(data / "bin");
    std::filesystem::create_directories(root / "downloads");
    vantrel::AppConfig config = vantrel::AppConfig::defaults();
    config.download_dir = (root / "downloads").string();
    std::ofstream(data / "config.json") << vantrel::config_pretty_json_text(config);
    if (!history.is_null()) {
        std::ofstream(data / "history.json") << history.dump(2);
    }
    const auto tool = data / "bin" / "yt-dlp";
    const char* seconds = std::getenv("VANTREL_BENCH_ITEM_SECONDS");
    std::ofstream(tool) << "#!/bin/sh\ncase \"$*\" in *--version*) echo 2099.01.01; exit 0;; esac\n"
                           "echo '[download]  50.0% of 1.00MiB at 1.00MiB/s ETA 00:01'\nsleep "
                        << (seconds != nullptr ? seconds : "0.3")
                        << "\necho '[download] 100.0% of 1.00MiB at 1.00MiB/s ETA 00:00'\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    return root;
}

// The program to drive: the one this bench was built with, unless VANTREL_BENCH_PROGRAM names
// another.
std::filesystem::path program() {
    const char* other = std::getenv("VANTREL_BENCH_PROGRAM");
    return other != nullptr ? std::filesystem::path(other) : std::filesystem::path();
}

std::filesystem::path temp_root() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-frames-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void ready(WindowDriver& window) {
    window.wait_for_page();
    (void)eventually([&] { return page_has(window, "Motor Hazır"); });
}

void close(WindowDriver& window) {
    window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
    (void)window.exit_status(20s);
}

json history_entries(int count) {
    static const char* formats[] = {"mp4", "mp3", "webm", "FLAC", "m4a", "mkv", "opus", "wav"};
    static const char* kinds[] = {"Konser", "Podcast", "Belgesel", "Maç özeti"};
    json items = json::array();
    for (int i = 0; i < count; ++i) {
        const std::string format = formats[i % 8];
        items.push_back({{"id", "dl-" + std::to_string(1765700000000 - i)},
                         {"date", "14.11.2026 10:15"},
                         {"title", "Kayıt " + std::to_string(i) + " " + kinds[i % 4]},
                         {"url", "https://v.example.invalid/" + std::to_string(i)},
                         {"format", format},
                         {"size", std::to_string(i * 3 + 1) + ".5 MB"},
                         {"file_path", "/tmp/Kayıt " + std::to_string(i) + "." + format},
                         {"status", "completed"}});
    }
    return items;
}

bool history_scenario() {
    const auto root = make_data_folder(temp_root(), history_entries(200));
    setenv("APPDATA", root.c_str(), 1);
    bool ok = false;
    {
        WindowDriver window(root, {}, program());
        ready(window);
        open_tab(window, "Kick Studio");
        (void)eventually([&] {
            return window.execute(
                       "return !!document.querySelector('[data-tab-view=kick] input');") == true;
        });
        const Frames bare = measure_cpu(
            window, root, [&] { type_search(window, "[data-tab-view=kick] input"); },
            "return true;");
        open_tab(window, "Geçmiş");
        (void)eventually([&] { return page_has(window, "Toplam: 200 kayıt"); });
        // Until the list, which follows the field a moment later, shows the mp3 entries alone.
        const Frames list = measure_cpu(
            window, root, [&] { type_search(window, "[data-tab-view=history] input"); },
            "const rows = [...document.querySelectorAll("
            "'[data-tab-view=history] [data-history-row]:not([hidden])')];"
            "return document.querySelector('[data-tab-view=history] input').value === 'MP3' && "
            "rows.length > 0 && rows.every((row) => row.textContent.includes('mp3'));");
        report("history: typing, 200", list, bare, "no list");
        ok = met(list);
        close(window);
    }
    std::filesystem::remove_all(root);
    return ok;
}

struct BatchFigures {
    Frames lines, add, start, items, stop;
};

BatchFigures batch_run(int size) {
    const auto root = make_data_folder(temp_root(), nullptr);
    setenv("APPDATA", root.c_str(), 1);
    BatchFigures f;
    {
        WindowDriver window(root, {}, program());
        ready(window);
        open_tab(window, "Toplu İndir");
        (void)eventually([&] {
            return window.execute("return !!document.querySelector('[data-field=batch-lines]');") ==
                   true;
        });
        std::string text;
        for (int i = 0; i < size; ++i) {
            text +=
                (i ? "\n" : "") + std::string("http://127.0.0.1:9/watch?v=") + std::to_string(i);
        }
        const std::string n = std::to_string(size);
        const int changes = std::min(100, size - 1);
        f.lines = measure(
            window,
            [&] {
                (void)window.execute(kSetField, {"[data-field=batch-lines]", text});
            },
            "return document.querySelector('[data-valid-count]')?.textContent === '" + n +
                " geçerli link';");
        f.add = measure(
            window, [&] { (void)window.execute(kClick, {"Kuyruğa Ekle"}); },
            "return document.body.innerText.includes('Kuyruktaki Bağlantılar (" + n + ")');");
        f.start = measure(
            window, [&] { (void)window.execute(kClick, {"Kuyruğu Başlat"}); },
            "return !!document.querySelector('[data-batch-item][data-status=downloading], "
            "[data-batch-item][data-status=completed]');");
        // Each item's end starts the next: two row changes and the counter per item.
        f.items = measure(
            window, [] {},
            "const m = /Tamamlanan: (\\d+)/.exec(document.querySelector('[data-batch-counter]')"
            "?.textContent ?? ''); return !!m && Number(m[1]) >= " +
                std::to_string(changes) + ";");
        f.stop = measure(
            window,
            [&] {
                // Stopping races the stand-in, which ends each item at once; a queue that ended
                // first needs no stop.
                (void)window.execute(R"(
                  const b = [...document.querySelectorAll('button')].find(
                    (b) => b.innerText.trim().startsWith('Kuyruğu Durdur'));
                  if (b) b.click(); return null;)");
            },
            "return [...document.querySelectorAll('button')].some((b) => b.innerText.trim() === "
            "'Kuyruğu Başlat' && !b.disabled);");
        close(window);
    }
    std::filesystem::remove_all(root);
    return f;
}

bool batch_scenario() {
    const BatchFigures small = batch_run(10);
    const BatchFigures large = batch_run(1000);
    // The goal holds for adding, starting and the items' changes; pasting the text and
    // stopping are shown beside them.
    const std::tuple<const char*, Frames BatchFigures::*, bool> phases[] = {
        {"lines", &BatchFigures::lines, false},
        {"add", &BatchFigures::add, true},
        {"start", &BatchFigures::start, true},
        {"items", &BatchFigures::items, true},
        {"stop", &BatchFigures::stop, false}};
    bool ok = true;
    for (const auto& [name, phase, counted] : phases) {
        report(std::string("batch: ") + name + ", 1000", large.*phase, small.*phase, "with 10",
               counted);
        ok = ok && (!counted || met(large.*phase));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scenarios(argv + 1, argv + argc);
    if (scenarios.empty()) {
        scenarios = {"history", "batch"};
    }
    bool ok = true;
    for (const auto& scenario : scenarios) {
        if (scenario == "history") {
            ok = history_scenario() && ok;
        } else if (scenario == "batch") {
            ok = batch_scenario() && ok;
        } else {
            std::fprintf(stderr, "unknown scenario: %s (history, batch)\n", scenario.c_str());
            return 2;
        }
    }
    std::printf("goal (no frame gap beyond %.0f ms with the long lists): %s\n", kGoalMs,
                ok ? "met" : "MISSED");
    return ok ? 0 : 3;
}
