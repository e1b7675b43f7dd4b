#pragma once

// The yardstick the driver's benchmarks measure against: the same lines read through `cat` into
// a plain pipe reader, in the same run, so a busy machine slows both alike.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/child_process.hpp"

namespace vantrel::bench {

// Runs `cat file` once per iteration and reads all it writes; `items` per iteration.
inline void read_through_cat(benchmark::State& state, const std::filesystem::path& file,
                             size_t items) {
    std::vector<std::string> args = {file.string()};
    std::string buffer(65536, '\0');
    size_t bytes = 0;
    for (auto _ : state) {
        auto child = platform::ChildProcess::start("cat", args);
        if (!child) {
            state.SkipWithError(child.error().message().c_str());
            return;
        }
        platform::UniqueFd out = child->take_stdout();
        for (ssize_t n; (n = ::read(out.get(), buffer.data(), buffer.size())) > 0;) {
            bytes += static_cast<size_t>(n);
        }
        (void)child->wait();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
}

}  // namespace vantrel::bench
