// yt-dlp's and ffmpeg's output as a download's pipes carry it: split into lines by the line
// reader, then read for progress rows, announced files and console levels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "fuzz_input.hpp"
#include "platform/line_reader.hpp"
#include "services/announced_files.hpp"
#include "services/download_lines.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrel;
    static const auto lines = DownloadLines::compile();
    if (!lines) {
        std::abort();
    }
    // A memory file stands in for the pipe: the reader only calls read() on it.
    platform::UniqueFd fd(::memfd_create("fuzz", MFD_CLOEXEC));
    if (!fd.valid() || ::write(fd.get(), data, size) != static_cast<ssize_t>(size) ||
        ::lseek(fd.get(), 0, SEEK_SET) != 0) {
        std::abort();
    }
    platform::LineReader reader(std::move(fd));
    AnnouncedFiles announced;
    while (auto line = reader.next()) {
        if (line->size() > platform::LineReader::kMaxLineBytes) {
            std::abort();
        }
        if (auto row = lines->progress_row("dl-fuzz", *line, true)) {
            (void)download_progress_json_text(*row);
        }
        if (auto file = lines->announced_file(*line)) {
            announced.note(std::move(*file));
        }
        (void)console_level(*line);
    }
    (void)announced.recording();
    return 0;
}
