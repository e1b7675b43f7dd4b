// The page under a flood of download output: the real program on a virtual display (run it
// through bench/event-flood), with a stand-in yt-dlp that prints LINES lines as fast as it can
// (four in five are progress rows). Reports, idle and then during the flood: the events per
// second that reach the page, the longest gap between two animation frames of the page, and
// the round trip of a command ("get_config") sent every 50 ms. The goal: under the flood no
// frame gap and no round trip beyond 50 ms, and the page ends with the last progress row and
// the last console lines exactly as yt-dlp printed them.
//   vantrel_flood_bench [LINES]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "window_driver.hpp"

using namespace vantrel::testing;
using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr double kGoalMs = 50.0;

// Counters kept by the page itself: frame gaps, events handed to the page, round trips.
constexpr const char* kMonitor = R"(
  const m = window.__bench = { gap: 0, events: 0, first: 0, last: 0, trips: [], since: 0 };
  m.reset = () => { m.gap = 0; m.events = 0; m.first = 0; m.last = 0; m.trips = [];
                    m.since = performance.now(); m.frame = 0; m.batches = 0; m.busy = 0;
                    m.longest = 0; };
  const tick = (t) => { if (m.frame) m.gap = Math.max(m.gap, t - m.frame); m.frame = t;
                        requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  const deliver = window.__vantrel_events;
  window.__vantrel_events = (batch) => {
    const now = performance.now();
    if (!m.first) m.first = now;
    m.last = now;
    m.events += batch.length;
    m.batches += 1;
    deliver(batch);
    const took = performance.now() - now;
    m.busy += took;
    m.longest = Math.max(m.longest, took);
  };
  const handler = window.webkit.messageHandlers.vantrel;
  const trip = () => {
    const start = performance.now();
    handler.postMessage({ kind: 'invoke', cmd: 'get_config', args: {} }).then(() => {
      m.trips.push(performance.now() - start);
      setTimeout(trip, 50);
    });
  };
  trip();
  m.reset();
  return null;)";

constexpr const char* kRead = R"(
  const m = window.__bench;
  const trips = [...m.trips].sort((a, b) => a - b);
  const span = (m.last > m.first ? m.last - m.since : performance.now() - m.since) / 1000;
  return { gap: m.gap, events: m.events, rate: span > 0 ? m.events / span : 0,
           trips: trips.length, median: trips.length ? trips[trips.length >> 1] : 0,
           worst: trips.length ? trips[trips.length - 1] : 0,
           batches: m.batches, busy: m.busy, longest: m.longest };)";

void report(const char* phase, const json& r) {
    std::printf(
        "%-6s  %9.0f events/s to the page (%6d events)  longest frame gap %7.1f ms  "
        "command round trip median %6.1f ms, worst %7.1f ms (%d)\n",
        phase, r["rate"].get<double>(), r["events"].get<int>(), r["gap"].get<double>(),
        r["median"].get<double>(), r["worst"].get<double>(), r["trips"].get<int>());
    std::printf("        %d batches, the page's handlers busy %.0f ms in all, %.1f ms at most\n",
                r["batches"].get<int>(), r["busy"].get<double>(), r["longest"].get<double>());
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50'000;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantrel-flood-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = pattern;
    setenv("APPDATA", root.c_str(), 1);

    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        char row[80];
        std::snprintf(row, sizeof row, "[download] %5.1f%% of 100.00MiB at 2.00MiB/s ETA 00:%02d",
                      i * 100.0 / count, i % 60);
        lines.emplace_back(i % 5 == 0 ? "[info] satır " + std::to_string(i) : row);
    }
    lines.emplace_back("[download]  77.7% of 100.00MiB at 9.99MiB/s ETA 12:34");
    lines.emplace_back("[info] sel sonu");
    {
        std::ofstream out(root / "flood.txt");
        for (const auto& line : lines) {
            out << line << '\n';
        }
    }
    const auto tool = root / "Vantrel" / "bin" / "yt-dlp";
    std::filesystem::create_directories(tool.parent_path());
    {
        std::ofstream out(tool);
        // The first download is a short one that opens the drawer and shows a running row for
        // a moment, as a real download's first second does; every later one floods.
        out << "#!/bin/sh\ncase \"$*\" in *--version*) echo 2099.01.01; exit 0;; esac\n"
               "[ -e \"$0.opened\" ] || { : > \"$0.opened\"; "
               "echo '[download]  50.0% of 1.00MiB at 1.00MiB/s ETA 00:01'; sleep 0.5; "
               "echo '[download] 100.0% of 1.00MiB'; exit 0; }\ncat \""
            << (root / "flood.txt").string() << "\"\nexec sleep 600\n";
    }
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    int status = 0;
    {
        WindowDriver window(root);
        window.wait_for_page();
        // Start-up work (the tool check) is over before "idle" is measured.
        eventually([&] {
            return window.execute("return document.body.innerText.includes('Motor Hazır');") ==
                   true;
        });
        // The page opens the drawer when the user starts a download, before yt-dlp prints
        // anything; a download that has ended leaves it open, as the flood then finds it.
        (void)window.invoke("start_download",
                            start_download_message("dl-opens", root / "out")["args"]);
        eventually([&] {
            return window.execute("return document.querySelectorAll('[data-toast]').length;") == 0;
        });
        window.execute(kMonitor);
        std::this_thread::sleep_for(3s);
        const json idle = window.execute(kRead);

        window.execute("window.__bench.reset(); return null;");
        window.post(start_download_message("dl-flood", root / "out"));
        const json expected(std::vector<std::string>(lines.end() - 201, lines.end()));
        const bool arrived = eventually(
            [&] {
                return window.execute(
                           "return Array.from(document.querySelectorAll("
                           "'[data-console] > div'), (row) => row.textContent);") == expected;
            },
            300s);
        const json flood = window.execute(kRead);
        const std::string drawer = window.execute(
            "const d = document.querySelector('[data-drawer]'); return d ? d.innerText : '';");
        const bool final_row = drawer.find("İndiriliyor: %77.7") != std::string::npos &&
                               drawer.find("Kalan: 12:34") != std::string::npos &&
                               drawer.find("Hız: 9.99MiB/s") != std::string::npos;

        std::printf("stand-in yt-dlp: %d lines (%d events from the core)\n", count + 2,
                    count + 2 + count * 4 / 5 + 1);
        report("idle", idle);
        report("flood", flood);
        std::printf("final progress row %s, last 201 console lines %s\n",
                    final_row ? "identical" : "DIFFERENT", arrived ? "identical" : "DIFFERENT");
        const bool met = arrived && final_row && flood["gap"].get<double>() <= kGoalMs &&
                         flood["worst"].get<double>() <= kGoalMs;
        std::printf(
            "goal (under the flood: frame gap and round trip within %.0f ms, final rows "
            "identical): %s\n",
            kGoalMs, met ? "met" : "MISSED");
        status = met ? 0 : 3;
        (void)window.invoke("cancel_download", {{"id", "dl-flood"}});
        window.post({{"kind", "shell"}, {"op", "window.close"}, {"args", json::object()}});
        (void)window.exit_status(20s);
    }
    std::filesystem::remove_all(root);
    return status;
}
