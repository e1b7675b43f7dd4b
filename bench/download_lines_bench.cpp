// The download driver's line throughput (pipe reader, line queue, patterns, event payloads)
// against `cat` of the same output into a plain pipe reader, in the same run. The lines follow
// what yt-dlp and ffmpeg print on a pipe: progress rewritten with "\r", destinations, merges,
// ffmpeg status lines.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "cat_baseline.hpp"
#include "platform/child_process.hpp"
#include "platform/line_reader.hpp"
#include "services/download_lines.hpp"
#include "services/downloader_service.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;

// Target line count. `write_lines` stops adding lines once `n` reaches it, but the two merge lines
// are added unchecked, so `n` can end up to two above it.
constexpr size_t kLines = 300'000;

// Counts what the driver emits; the payloads are built by the driver itself.
class CountingEmitter : public EventEmitter {
  public:
    // Counts events and payload bytes only. The payload text itself is built by the driver before
    // this call.
    void emit(std::string_view, std::string payload) override {
        bytes += payload.size();
        ++events;
    }
    std::atomic<size_t> events{0};
    std::atomic<size_t> bytes{0};
};

struct Fixture {
    fs::path root;
    fs::path lines;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        ::setenv("APPDATA", root.c_str(), 1);
        fs::create_directories(root / "Vantrel" / "bin");
        fs::create_directories(root / "out");
        lines = root / "ytdlp-output.txt";
        write_lines();
        const fs::path script = root / "Vantrel" / "bin" / "yt-dlp";
        std::ofstream(script) << "#!/bin/sh\nexec cat '" << lines.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Each file's block is: an info line, a destination, up to 400 progress updates that each
    // start with "\r" and share one physical line, a merge and a delete line, then up to 100
    // ffmpeg status lines that each end with "\r". For example, step 4 prints "  1.0% … 2.04MiB/s
    // ETA 00:36 (frag 4/400)", from 4/4.0, 4%100 and (400−4)%60 = 36.
    void write_lines() const {
        std::ofstream out(lines, std::ios::binary);
        size_t n = 0;
        for (size_t file = 0; n < kLines; ++file) {
            out << fmt::format("[info] v{0}: Downloading 1 format(s): 137+140\n", file);
            out << fmt::format("[download] Destination: /home/user/Videos/Klip {0}.f137.mp4\n",
                               file);
            // Adds the info and destination lines.
            n += 2;
            for (int step = 1; step <= 400 && n < kLines; ++step, ++n) {
                out << fmt::format(
                    "\r[download] {:5.1f}% of ~ 120.50MiB at  2.{:02d}MiB/s ETA 00:{:02d} "
                    "(frag {}/400)",
                    step / 4.0, step % 100, (400 - step) % 60, step);
            }
            // The leading "\n" ends the run of carriage-return progress updates before the merge
            // line.
            out << "\n[Merger] Merging formats into \"/home/user/Videos/Klip " << file
                << ".mp4\"\n";
            out << "Deleting original file /home/user/Videos/Klip " << file
                << ".f137.mp4 (pass -k to keep)\n";
            n += 2;
            for (int step = 0; step < 100 && n < kLines; ++step, ++n) {
                out << fmt::format(
                    "frame={:5d} fps= 25 q=-1.0 size= {:6d}kB time=00:00:{:02d}.00 "
                    "bitrate= 838.9kbits/s speed=1.01x    \r",
                    step * 25, step * 100, step % 60);
            }
            // Ends the run of ffmpeg status lines that the loop above ended with "\r".
            out << "\n";
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DriverLines(benchmark::State& state) {
    Fixture& f = fixture();
    AppConfig config;
    config.download_dir = (f.root / "out").string();
    // Summed over all iterations, then divided by their number for the counter.
    size_t events = 0;
    for (auto _ : state) {
        CountingEmitter emitter;
        DownloadRequest request;
        request.id = "dl-bench";
        request.url = "https://example.com/v";
        request.media_type = "video";
        request.format = "mp4";
        request.quality = "best";
        auto result =
            execute_download(emitter, request, config, std::make_shared<ActiveProcesses>());
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            return;
        }
        // Adds this run's final event count from the emitter.
        events += emitter.events;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLines));
    // Events the driver emitted per run, shown beside the throughput.
    state.counters["events"] = static_cast<double>(events) / state.iterations();
}

void BM_CatLines(benchmark::State& state) {
    bench::read_through_cat(state, fixture().lines, kLines);
}

// The same lines already split, in memory: patterns and payload writers alone.
void BM_PatternsAndPayloads(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<std::string> lines;
    {
        // The lines are read once through `cat` and `LineReader` before timing, so the loop sees
        // them as that reader splits them.
        auto child =
            platform::ChildProcess::start("cat", std::vector<std::string>{f.lines.string()});
        platform::LineReader reader(child->take_stdout());
        while (auto line = reader.next()) {
            lines.push_back(std::move(*line));
        }
    }
    // The patterns are compiled once, outside the timed loop.
    auto patterns = DownloadLines::compile();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            // Every line goes through all three paths: a progress row when it matches, an
            // announced file when it matches, and a console log payload in every case.
            if (auto row = patterns->progress_row("dl-bench", line, true)) {
                bytes += download_progress_json_text(*row).size();
            }
            if (auto file = patterns->announced_file(line)) {
                bytes += file->path.size();
            }
            // The log level comes from `console_level` for each line, and the payload is built
            // even for lines that matched above.
            bytes +=
                log_message_json_text({"dl-bench", std::string(console_level(line)), line}).size();
        }
    }
    // Keeps the summed sizes live, so the payload building is not dropped.
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

BENCHMARK(BM_PatternsAndPayloads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatLines)->Unit(benchmark::kMillisecond)->UseRealTime();
// The driver runs last, after the in-memory and `cat` figures.
BENCHMARK(BM_DriverLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
