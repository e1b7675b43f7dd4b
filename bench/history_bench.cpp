// Cost of the history changes on a full (200-entry) history: each is a whole-file load, a change
// in memory and a whole-file save through history.tmp. The load alone and the parse alone are
// measured beside them as baselines.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "models/history.hpp"
#include "services/history_service.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vantrel;

// Each `i` gives distinct id, title, address and path text; the date, format, size and status stay
// fixed.
HistoryItem entry(int i) {
    const std::string n = std::to_string(i);
    return {"dl-" + n,
            "01.05.2026 14:03",
            "Bir video başlığı " + n + ".mp4",
            "https://www.example.test/watch?v=" + n,
            "mp4",
            "123.4 MB",
            "/home/kullanici/İndirilenler/Bir video başlığı " + n + ".mp4",
            "completed"};
}

// Ids dl-0 to dl-199, the 200 entries the benchmarks treat as a full history.
std::vector<HistoryItem> full_history() {
    std::vector<HistoryItem> items;
    for (int i = 0; i < 200; ++i) {
        items.push_back(entry(i));
    }
    return items;
}

class HistoryFixture : public benchmark::Fixture {
  public:
    // Runs before each benchmark: a new temporary folder, APPDATA pointed at it, and a full
    // history saved there.
    void SetUp(benchmark::State&) override {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("APPDATA", root_.c_str(), 1);
        (void)save_history(full_history());
    }
    // Removes the folder with its history, and the `error_code` overload means a failure here does
    // not throw.
    void TearDown(benchmark::State&) override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

  private:
    fs::path root_;
};

BENCHMARK_F(HistoryFixture, AddToFullHistory)(benchmark::State& state) {
    // Ids start at dl-1000, so added entries never share an id with dl-0 to dl-199.
    int n = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(add_history_item(entry(n++)));
    }
}

BENCHMARK_F(HistoryFixture, RemoveFromFullHistory)(benchmark::State& state) {
    for (auto _ : state) {
        // The full history is saved again with the clock paused, because dl-100 is present only
        // until the first removal.
        state.PauseTiming();
        (void)save_history(full_history());
        state.ResumeTiming();
        benchmark::DoNotOptimize(remove_history_item("dl-100"));
    }
}

BENCHMARK_F(HistoryFixture, RemoveMatchingNothing)(benchmark::State& state) {
    for (auto _ : state) {
        // No entry has this id, so every iteration sees the same saved file.
        benchmark::DoNotOptimize(remove_history_item("no-such-id"));
    }
}

BENCHMARK_F(HistoryFixture, BaselineLoadOnly)(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(load_history());
    }
}

void BaselineParseOnly(benchmark::State& state) {
    // The text is built once before timing, so only `history_from_text` is measured. Bytes per
    // second follow from its size.
    const std::string text = history_pretty_json_text(full_history());
    for (auto _ : state) {
        benchmark::DoNotOptimize(history_from_text(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BaselineParseOnly);

void BaselineWriteOnly(benchmark::State& state) {
    const auto items = full_history();
    for (auto _ : state) {
        // Serialising alone, with no load and no file write.
        benchmark::DoNotOptimize(history_pretty_json_text(items));
    }
}
BENCHMARK(BaselineWriteOnly);

}  // namespace

BENCHMARK_MAIN();
