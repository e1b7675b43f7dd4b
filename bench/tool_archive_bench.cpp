// The installers hold a whole release in memory, hash it and unpack the tools from it. These
// compare the unpacking against plain decompression of the same archive (the floor), and show
// the hashing throughput, so a regression shows as a ratio on any machine.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/archive_extract.hpp"
#include "services/checksum.hpp"

namespace {

constexpr size_t kToolSize = 24 << 20;

// A tool-sized, moderately compressible payload, as executables are.
std::string make_payload() {
    std::string data(kToolSize, '\0');
    uint32_t state = 1;
    for (size_t i = 0; i < data.size(); ++i) {
        state = state * 1664525 + 1013904223;
        data[i] = static_cast<char>((state >> 28) + (i % 64 == 0 ? state >> 24 : 0));
    }
    return data;
}

// A tar.xz like the ffmpeg build's: the tool inside a folder, next to a second file.
const std::string& release_archive() {
    static const std::string archive_bytes = [] {
        const std::string payload = make_payload();
        std::unique_ptr<archive, int (*)(archive*)> w(archive_write_new(), archive_write_free);
        archive_write_set_format_pax_restricted(w.get());
        archive_write_add_filter_xz(w.get());
        archive_write_set_filter_option(w.get(), "xz", "compression-level", "1");
        std::string out(payload.size() * 3, '\0');
        size_t used = 0;
        archive_write_open_memory(w.get(), out.data(), out.size(), &used);
        for (const char* path : {"build/bin/ffprobe", "build/bin/ffmpeg"}) {
            std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                                       archive_entry_free);
            archive_entry_set_pathname(e.get(), path);
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_perm(e.get(), 0755);
            archive_entry_set_size(e.get(), static_cast<la_int64_t>(payload.size()));
            archive_write_header(w.get(), e.get());
            archive_write_data(w.get(), payload.data(), payload.size());
        }
        if (archive_write_close(w.get()) != ARCHIVE_OK) {
            throw std::runtime_error("archive build failed");
        }
        out.resize(used);
        return out;
    }();
    return archive_bytes;
}

void BM_ExtractNamedFiles(benchmark::State& state) {
    const std::string& bytes = release_archive();
    constexpr std::array<std::string_view, 2> wanted{"ffmpeg", "ffprobe"};
    for (auto _ : state) {
        auto files =
            vantrel::extract_named_files(bytes, wanted, vantrel::DuplicateEntries::LastWins, "");
        benchmark::DoNotOptimize(files);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kToolSize));
}
BENCHMARK(BM_ExtractNamedFiles)->Unit(benchmark::kMillisecond);

// The floor: decompress every entry into one scratch buffer and keep nothing.
void BM_DecompressOnlyBaseline(benchmark::State& state) {
    const std::string& bytes = release_archive();
    std::string scratch(64 * 1024, '\0');
    for (auto _ : state) {
        std::unique_ptr<archive, int (*)(archive*)> r(archive_read_new(), archive_read_free);
        archive_read_support_format_tar(r.get());
        archive_read_support_filter_xz(r.get());
        archive_read_open_memory(r.get(), bytes.data(), bytes.size());
        archive_entry* e = nullptr;
        while (archive_read_next_header(r.get(), &e) == ARCHIVE_OK) {
            while (archive_read_data(r.get(), scratch.data(), scratch.size()) > 0) {
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kToolSize));
}
BENCHMARK(BM_DecompressOnlyBaseline)->Unit(benchmark::kMillisecond);

void BM_Sha256(benchmark::State& state) {
    const std::string payload = make_payload();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantrel::sha256_hex(payload));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
