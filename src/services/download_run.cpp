#include "services/download_run.hpp"

#include <filesystem>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/line_reader.hpp"
#include "services/address_length.hpp"
#include "services/download_target.hpp"
#include "services/downloader_service.hpp"
#include "services/logger_service.hpp"
#include "services/paths.hpp"
#include "services/ytdlp_args.hpp"
#include "util/local_time.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace fs = std::filesystem;
using Clock = DownloadRun::Clock;
using namespace std::chrono_literals;

namespace {

constexpr size_t kQueueCapacity = 256;
// How often the driver looks at the cancel flag while no line arrives.
constexpr auto kFlagPoll = 100ms;

// The address trimmed, when it is an http:// or https:// one that yt-dlp can be given: a line
// break or another control character has no place in it.
Result<std::string_view> checked_address(std::string_view url) {
    const std::string_view address = trim_unicode_space(url);
    if ((address.starts_with("http://") || address.starts_with("https://")) &&
        !has_control_character(address)) {
        if (auto fits = check_address_length(url); !fits) {
            return fail(fits.error());
        }
        return address;
    }
    // The refused text may be megabytes long: its line quotes a prefix.
    log("warn", "SECURITY", "Geçersiz veya güvensiz URL formatı reddedildi: " + log_quote(address));
    return fail(
        AppError::invalid_input("Yalnızca geçerli http:// veya https:// bağlantıları desteklenir"));
}

void ensure_folder(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (ec || !fs::exists(status)) {
        fs::create_directories(folder, ec);  // a failure shows in yt-dlp's own output
    }
}

void start_reader(platform::UniqueFd fd, std::shared_ptr<LineQueue> queue) {
    std::thread([fd = std::move(fd), queue = std::move(queue)]() mutable {
        platform::LineReader reader(std::move(fd));
        while (auto line = reader.next()) {
            queue->push(std::move(*line));
        }
        queue->producer_done();
    }).detach();
}

// What one line tells about the download's files, and whether yt-dlp judged it a live stream (a
// recording); gives the line's progress row, if it has one.
std::optional<DownloadProgress> note_line(DownloadRun& run, const std::string& line) {
    if (line.starts_with(kLiveStreamLine)) {
        run.announced.set_live();
    }
    auto row = run.lines.progress_row(run.request.id, line, run.announced.live());
    if (auto file = run.lines.announced_file(line)) {
        run.consumed.note(*file);
        run.announced.note(std::move(*file));
    }
    return row;
}

// The lines that a cancellation cuts short, the one at which it was noticed and those already
// queued behind it, may still announce files that yt-dlp wrote (or show a live recording): the
// clean-up must know them. They are read for that alone, without events, and at most one
// queue's worth of them, so a child that keeps writing cannot hold the driver here.
void note_unread_lines(DownloadRun& run, std::string& line) {
    for (size_t taken = 0; taken <= kQueueCapacity; ++taken) {
        (void)note_line(run, line);
        if (run.queue->pop_for(line, 0ms) != LineQueue::Pop::Line) {
            return;
        }
    }
}

}  // namespace

void emit_progress(EventEmitter& events, const DownloadProgress& progress) {
    events.emit("download-progress", download_progress_json_text(progress));
}

Result<std::unique_ptr<DownloadRun>> start_download(EventEmitter& events,
                                                    const DownloadRequest& request,
                                                    const AppConfig& config,
                                                    std::shared_ptr<ActiveProcesses> registry) {
    const std::string& id = request.id;
    const auto address = checked_address(request.url);
    if (!address) {
        return fail(address.error());
    }
    RegistryEntry entry(std::move(registry), id);
    if (!entry.reserve()) {
        return fail(AppError::invalid_input(fmt::format(
            "Bu kimlikle süren bir indirme zaten var, yeni indirme başlatılmadı: {}", id)));
    }

    log("info", "DOWNLOAD",
        fmt::format("İndirme başlatıldı [{}]: {}", log_quote(id), log_quote(*address)));
    const fs::path ytdlp = resolve_binary_path("yt-dlp");
    std::string output_dir = choose_output_dir(request, config);
    ensure_folder(output_dir);
    // Before yt-dlp starts: what is in the folder now is never a cancelled download's to remove.
    std::optional<FolderSnapshot> before = FolderSnapshot::take(output_dir);
    const std::vector<std::string> args =
        build_ytdlp_args(request, config, output_dir, local_time_text("%Y-%m-%d %H-%M-%S"));
    emit_log(events, id, "info", "▶ Başlatıldı: " + request.url);
    emit_log(events, id, "accent", "Komut: yt-dlp " + describe_ytdlp_args(args, config.proxy));

    auto child = platform::ChildProcess::start(ytdlp, args);
    if (!child) {
        return fail(AppError::process(
            fmt::format("yt-dlp başlatılamadı ({}): {}", ytdlp.string(), child.error().message())));
    }
    entry.set_child(*child);
    auto lines = DownloadLines::compile();
    if (!lines) {
        return fail(lines.error());  // the child is killed as it goes out of scope
    }

    std::unique_ptr<DownloadRun> run(new DownloadRun{
        .events = events,
        .request = request,
        .entry = std::move(entry),
        .output_dir = std::move(output_dir),
        .before = std::move(before),
        .child = std::move(*child),
        .lines = std::move(*lines),
        .queue = std::make_shared<LineQueue>(kQueueCapacity, 2),
        .announced = {},
        .consumed = {},
        .cancel_seen = std::nullopt,
    });
    start_reader(run->child.take_stdout(), run->queue);
    start_reader(run->child.take_stderr(), run->queue);
    return run;
}

PumpEnd pump_lines(DownloadRun& run) {
    bool killed = false;
    std::string line;
    for (;;) {
        const LineQueue::Pop pop = run.queue->pop_for(line, kFlagPoll);
        if (pop == LineQueue::Pop::Closed) {
            return PumpEnd::OutputEnded;
        }
        if (run.entry.cancelled() && !run.cancel_seen) {
            run.cancel_seen = Clock::now();
        }
        if (pop == LineQueue::Pop::Timeout) {
            // An interrupted child that neither ends nor writes is killed after the grace.
            if (run.cancel_seen && !killed && Clock::now() - *run.cancel_seen >= kCancelGrace) {
                run.child.kill_tree();
                killed = true;
            }
            continue;
        }
        if (run.cancel_seen) {
            // Cancelled while lines still arrive: the readers go on draining the pipes, so the
            // interrupted yt-dlp and ffmpeg can finish their file and exit.
            note_unread_lines(run, line);
            run.queue->close_receiver();
            return PumpEnd::CancelledAtLine;
        }
        if (auto row = note_line(run, line)) {
            emit_progress(run.events, *row);
        }
        emit_log(run.events, run.request.id, console_level(line), line);
    }
}

}  // namespace vantrel
