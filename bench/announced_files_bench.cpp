// Many distinct files announced in one download (50,000 "Destination:" lines of distinct paths):
// the announced-file lists alone, and the whole driver on yt-dlp lines that announce them,
// against `cat` of the same lines in the same run.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "cat_baseline.hpp"
#include "services/announced_files.hpp"
#include "services/downloader_service.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;

// Each of the 50,000 distinct paths becomes one line in the fixture's file, and the driver and
// `cat` benchmarks report this many items per iteration.
constexpr size_t kFiles = 50'000;

// The index appears twice, once zero-padded to five digits and once plain, so every `i` gives a
// different path. For example, i = 7 gives "/home/user/Videos/Liste/00007 - Parça 7.mp4".
std::string item_path(size_t i) {
    return fmt::format("/home/user/Videos/Liste/{:05d} - Parça {}.mp4", i, i);
}

// Drops every event, so the driver's timing leaves out any handling of what it emits.
class NullEmitter : public EventEmitter {
  public:
    void emit(std::string_view, std::string) override {}
};

struct Fixture {
    fs::path root;
    fs::path lines;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        // `mkdtemp` rewrites the X's in the string's own buffer, which is why `pattern` is a
        // mutable string passed by `data()`.
        root = ::mkdtemp(pattern.data());
        ::setenv("APPDATA", root.c_str(), 1);
        fs::create_directories(root / "Vantrel" / "bin");
        fs::create_directories(root / "out");
        lines = root / "ytdlp-output.txt";
        // Binary mode keeps each "\n" a single byte, exactly as yt-dlp would write it on a pipe.
        std::ofstream out(lines, std::ios::binary);
        for (size_t i = 0; i < kFiles; ++i) {
            out << "[download] Destination: " << item_path(i) << "\n";
        }
        // Closed before the script is written, so the file holds all 50,000 lines once anything
        // cats it.
        out.close();
        const fs::path script = root / "Vantrel" / "bin" / "yt-dlp";
        std::ofstream(script) << "#!/bin/sh\nexec cat '" << lines.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    ~Fixture() {
        std::error_code ec;
        // The `error_code` overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(root, ec);
    }
};

// A function-local static is built on first use and once per process, so the driver and `cat`
// benchmarks share one folder and one file.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_NoteDistinctFiles(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    // The announced files are built before the timed loop, so only `note` and `all` are measured.
    std::vector<AnnouncedFile> files;
    for (size_t i = 0; i < count; ++i) {
        files.push_back({AnnouncedFile::Kind::Destination, item_path(i)});
    }
    for (auto _ : state) {
        // A fresh list each iteration, so every path is new to it, as in one download.
        AnnouncedFiles announced;
        for (const AnnouncedFile& file : files) {
            announced.note(file);
        }
        benchmark::DoNotOptimize(announced.all().size());
    }
    // Reports files noted per second: iterations times the requested count.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_DriverDistinctFiles(benchmark::State& state) {
    Fixture& f = fixture();
    AppConfig config;
    config.download_dir = (f.root / "out").string();
    for (auto _ : state) {
        NullEmitter emitter;
        DownloadRequest request;
        request.id = "dl-bench";
        request.url = "https://example.com/playlist";
        request.media_type = "video";
        request.format = "mp4";
        request.quality = "best";
        // A fresh `ActiveProcesses` each run, so nothing from an earlier run is carried over.
        auto result =
            execute_download(emitter, request, config, std::make_shared<ActiveProcesses>());
        if (!result) {
            // On failure, the driver's error text is shown in place of figures and the benchmark
            // stops.
            state.SkipWithError(result.error().display().c_str());
            return;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFiles));
}

void BM_CatDistinctFiles(benchmark::State& state) {
    bench::read_through_cat(state, fixture().lines, kFiles);
}

// Two sizes, 5,000 and 50,000, show how noting grows with the number of distinct files.
BENCHMARK(BM_NoteDistinctFiles)
    ->Arg(5'000)
    ->Arg(kFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CatDistinctFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
// The driver runs once per benchmark, since each run starts a process and reads all 50,000 lines.
BENCHMARK(BM_DriverDistinctFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
