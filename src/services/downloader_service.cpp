#include "services/downloader_service.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "models/history.hpp"
#include "platform/child_process.hpp"
#include "platform/line_reader.hpp"
#include "services/announced_files.hpp"
#include "services/download_cleanup.hpp"
#include "services/download_lines.hpp"
#include "services/download_registry_entry.hpp"
#include "services/download_target.hpp"
#include "services/history_service.hpp"
#include "services/line_queue.hpp"
#include "services/logger_service.hpp"
#include "services/paths.hpp"
#include "services/ytdlp_args.hpp"
#include "util/json_write.hpp"
#include "util/local_time.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr size_t kQueueCapacity = 256;
// How often the driver looks at the cancel flag while no line arrives.
constexpr auto kFlagPoll = 100ms;
constexpr std::string_view kDash = "—";
// How much of a refused address its log line quotes.
constexpr size_t kRefusedAddressQuoteBytes = 100;

void emit_progress(EventEmitter& events, const DownloadProgress& progress) {
    events.emit("download-progress", download_progress_json_text(progress));
}

DownloadProgress end_row(std::string_view id, std::string_view status, std::string_view message) {
    return {std::string(id),     0.0F,
            std::string(kDash),  std::string(kDash),
            std::string(kDash),  std::string(kDash),
            std::string(status), std::string(message)};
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

// Waits for a cancelled child, killing its tree once the grace period since `since` is over.
Result<platform::ExitStatus> wait_after_cancel(platform::ChildProcess& child,
                                               Clock::time_point since) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(since + kCancelGrace - Clock::now());
    auto ended = child.wait_for(std::max(left, 0ms));
    if (!ended) {
        return fail(ended.error());
    }
    if (*ended) {
        return **ended;
    }
    child.kill_tree();
    return child.wait();
}

// The history's entry for `request`, whose file is `path` ("" when none was announced) of `size`
// as the history shows it: titled by the announced file name, else by the address.
HistoryItem history_entry(const DownloadRequest& request, const AnnouncedFiles& announced,
                          std::string path, std::string size) {
    std::string title = announced.file_title().empty() ? request.url : announced.file_title();
    return {request.id,       local_time_text("%d.%m.%Y %H:%M"),
            std::move(title), request.url,
            request.format,   std::move(size),
            std::move(path),  std::string(kStatusCompleted)};
}

Result<void> succeed(EventEmitter& events, const DownloadRequest& request,
                     const AnnouncedFiles& announced) {
    const std::string& id = request.id;
    emit_progress(events,
                  DownloadProgress{id, 100.0F, "Tamamlandı", "100%", "Tamamlandı", "00:00",
                                   std::string(kStatusCompleted), "İndirme başarıyla tamamlandı!"});
    emit_log(events, id, "success", "✅ İndirme ve dönüştürme tamamlandı!");

    std::string size(kDash);
    if (!announced.destination().empty()) {
        std::error_code ec;
        const fs::path file(announced.destination());
        if (fs::exists(fs::symlink_status(file, ec))) {
            const auto bytes = fs::file_size(file, ec);
            size = ec ? std::string(kDash) : format_file_size(bytes);
        }
    }
    const HistoryItem item =
        history_entry(request, announced, announced.destination(), std::move(size));
    log("info", "DOWNLOAD",
        fmt::format("İndirme başarıyla tamamlandı [{}]: {} ({}) -> {}", id, item.title, item.size,
                    item.file_path));
    (void)add_history_item(item);  // the file is there either way
    events.emit("download-complete", compact_json_text(history_item_to_json(item)));
    return {};
}

// Stopping is how a live recording normally ends, so what it recorded is kept and goes into
// the history as a finished download does (though the download still ends as stopped). A file
// that ffmpeg wrote nothing into is no recording: it is removed, and said to be empty.
void keep_recording(EventEmitter& events, const DownloadRequest& request,
                    const AnnouncedFiles& announced) {
    const std::string& id = request.id;
    const std::optional<fs::path> file = announced.recording();
    if (!file) {
        return;
    }
    std::error_code ec;
    const uint64_t bytes = fs::file_size(*file, ec);
    if (!ec && bytes == 0) {
        const bool removed = fs::remove(*file, ec);
        log("warn", "DOWNLOAD",
            fmt::format("Canlı yayın kaydında hiçbir şey kaydedilmedi [{}]: {}{}", id,
                        file->string(), removed ? " (boş dosya silindi)" : ""));
        emit_log(events, id, "warn", "⚠ Hiçbir şey kaydedilmedi: " + file->string());
        return;
    }
    log("info", "DOWNLOAD", fmt::format("Canlı yayın kaydı korundu [{}]: {}", id, file->string()));
    emit_log(events, id, "info", "💾 Kayıt korundu: " + file->string());
    // The same entry as a finished download's, naming the file that is on disk.
    (void)add_history_item(history_entry(request, announced, file->string(),
                                         ec ? std::string(kDash) : format_file_size(bytes)));
}

// Where the driver noticed the cancellation. The two ends differ on purpose in one line: noticed
// at a line, the console is cut short there, so it says why ("⛔ İndirme kullanıcı tarafından
// iptal edildi."); noticed when the output had already ended, the console ends with yt-dlp's
// own last line and gets nothing more. Both log the cancellation and send the cancelled row.
enum class CancelSeen { AtLine, AtEndOfOutput };

// The end of a cancelled download, whichever way it was noticed: waits for yt-dlp (killing its
// tree after the grace), ends whatever it left running in its group, then removes what this
// download wrote into the folder, except a live recording, which is kept (keep_recording).
Result<void> end_cancelled(EventEmitter& events, const DownloadRequest& request,
                           platform::ChildProcess& child, RegistryEntry& entry,
                           Clock::time_point since, const AnnouncedFiles& announced,
                           const fs::path& output_dir, const std::optional<FolderSnapshot>& before,
                           CancelSeen seen) {
    const std::string& id = request.id;
    auto status = wait_after_cancel(child, since);
    if (!status) {
        entry.keep();
        return fail(AppError::io(status.error().message()));
    }
    // yt-dlp has ended but is not reaped yet, so its group id still names only its own
    // processes: a child that ignored the interrupt goes now.
    child.kill_tree();
    entry.remove();
    if (seen == CancelSeen::AtLine) {
        emit_log(events, id, "warn", "⛔ İndirme kullanıcı tarafından iptal edildi.");
    }
    log("warn", "DOWNLOAD",
        fmt::format("İndirme kullanıcı tarafından iptal edildi [{}]: {}", id, request.url));
    if (announced.live()) {
        keep_recording(events, request, announced);
    } else {
        remove_cancelled_files(output_dir, before, announced);
    }
    emit_progress(events, end_row(id, kStatusCancelled, "İptal edildi"));
    return fail(AppError::cancelled());
}

// The lines that a cancellation cuts short, the one at which it was noticed and those already
// queued behind it, may still announce files that yt-dlp wrote (or show a live recording): the
// clean-up must know them. They are read for that alone, without events, and at most one
// queue's worth of them, so a child that keeps writing cannot hold the driver here.
void note_unread_lines(const DownloadLines& patterns, LineQueue& queue, std::string_view id,
                       std::string& line, AnnouncedFiles& announced) {
    for (size_t taken = 0; taken <= kQueueCapacity; ++taken) {
        if (auto row = patterns.progress_row(id, line); row && row->status == kStatusLive) {
            announced.set_live();
        }
        if (auto file = patterns.announced_file(line)) {
            announced.note(std::move(*file));
        }
        if (queue.pop_for(line, 0ms) != LineQueue::Pop::Line) {
            return;
        }
    }
}

}  // namespace

void emit_log(EventEmitter& events, std::string_view id, std::string_view level,
              std::string_view text) {
    events.emit("download-log",
                log_message_json_text({std::string(id), std::string(level), std::string(text)}));
}

Result<void> execute_download(EventEmitter& events, const DownloadRequest& request,
                              const AppConfig& config, std::shared_ptr<ActiveProcesses> registry) {
    const std::string id = request.id;
    const std::string address(trim_unicode_space(request.url));
    // A line break or another control character has no place in an address.
    if ((!address.starts_with("http://") && !address.starts_with("https://")) ||
        has_control_character(address)) {
        // The refused text may be megabytes long: a prefix shows which it was without forcing
        // the log to rotate (and older lines out) or filling the diagnostics report.
        log("warn", "SECURITY",
            "Geçersiz veya güvensiz URL formatı reddedildi: " +
                utf8_prefix(address, kRefusedAddressQuoteBytes));
        return fail(AppError::invalid_input(
            "Yalnızca geçerli http:// veya https:// bağlantıları desteklenir"));
    }

    RegistryEntry entry(std::move(registry), id);
    if (!entry.reserve()) {
        return fail(AppError::invalid_input(fmt::format(
            "Bu kimlikle süren bir indirme zaten var, yeni indirme başlatılmadı: {}", id)));
    }

    log("info", "DOWNLOAD", fmt::format("İndirme başlatıldı [{}]: {}", id, address));
    const fs::path ytdlp = resolve_binary_path("yt-dlp");
    const std::string output_dir = choose_output_dir(request, config);
    ensure_folder(output_dir);
    // Before yt-dlp starts: what is in the folder now is never a cancelled download's to remove.
    const std::optional<FolderSnapshot> before = FolderSnapshot::take(output_dir);
    const std::vector<std::string> args = build_ytdlp_args(request, config, output_dir);
    emit_log(events, id, "info", "▶ Başlatıldı: " + request.url);
    emit_log(events, id, "accent", "Komut: yt-dlp " + describe_ytdlp_args(args, config.proxy));

    auto started = platform::ChildProcess::start(ytdlp, args);
    if (!started) {
        return fail(AppError::process(fmt::format("yt-dlp başlatılamadı ({}): {}", ytdlp.string(),
                                                  started.error().message())));
    }
    platform::ChildProcess child = std::move(*started);
    entry.set_child(child);

    auto patterns = DownloadLines::compile();
    if (!patterns) {
        return fail(patterns.error());  // the child is killed as it goes out of scope
    }

    auto queue = std::make_shared<LineQueue>(kQueueCapacity, 2);
    start_reader(child.take_stdout(), queue);
    start_reader(child.take_stderr(), queue);
    // However the driver leaves, the readers must not stay blocked on a full queue.
    const std::unique_ptr<LineQueue, void (*)(LineQueue*)> stop_taking(
        queue.get(), [](LineQueue* q) { q->close_receiver(); });

    AnnouncedFiles announced;
    std::optional<Clock::time_point> cancel_seen;
    bool killed = false;
    std::string line;
    for (;;) {
        const LineQueue::Pop pop = queue->pop_for(line, kFlagPoll);
        if (pop == LineQueue::Pop::Closed) {
            break;
        }
        if (entry.cancelled() && !cancel_seen) {
            cancel_seen = Clock::now();
        }
        if (pop == LineQueue::Pop::Timeout) {
            // An interrupted child that neither ends nor writes is killed after the grace.
            if (cancel_seen && !killed && Clock::now() - *cancel_seen >= kCancelGrace) {
                child.kill_tree();
                killed = true;
            }
            continue;
        }
        if (cancel_seen) {
            // Cancelled while lines still arrive: the readers go on draining the pipes, so the
            // interrupted yt-dlp and ffmpeg can finish their file and exit.
            note_unread_lines(*patterns, *queue, id, line, announced);
            queue->close_receiver();
            return end_cancelled(events, request, child, entry, *cancel_seen, announced, output_dir,
                                 before, CancelSeen::AtLine);
        }

        if (auto row = patterns->progress_row(id, line)) {
            if (row->status == kStatusLive) {
                announced.set_live();
            }
            emit_progress(events, *row);
        }
        if (auto file = patterns->announced_file(line)) {
            announced.note(std::move(*file));
        }
        emit_log(events, id, console_level(line), line);
    }

    if (entry.cancelled()) {
        return end_cancelled(events, request, child, entry, cancel_seen.value_or(Clock::now()),
                             announced, output_dir, before, CancelSeen::AtEndOfOutput);
    }
    auto status = child.wait();
    if (!status) {
        entry.keep();
        return fail(AppError::io(status.error().message()));
    }
    entry.remove();

    if (!status->success()) {
        cleanup_partial_files(output_dir, announced.all());
        log("error", "DOWNLOAD",
            fmt::format("İndirme süreci başarısız oldu [{}]: {}", id, request.url));
        emit_progress(events, end_row(id, kStatusError, "İndirme işleminde hata oluştu"));
        emit_log(events, id, "error", "❌ İndirme işleminde bir hata oluştu.");
        return fail(AppError::download("İndirme süreci başarısız çıkış yaptı"));
    }
    return succeed(events, request, announced);
}

Result<void> cancel_download(ActiveProcesses& registry, std::string_view id) {
    std::lock_guard lock(registry.mutex);
    const auto it = registry.entries.find(std::string(id));
    if (it == registry.entries.end()) {
        return fail(AppError::not_found("Aktif indirme işlemi bulunamadı"));
    }
    // Interrupt once: a second SIGINT could cut short the clean finish the first one asked for.
    // Sent under the lock: on its ordinary ends a driver takes its entry out before yt-dlp is
    // reaped, so the pid still names yt-dlp's group. After RegistryEntry::keep, or for a moment
    // when a driver leaves early (its ChildProcess goes before its entry), it may not.
    const bool first = !it->second.cancel_flag->exchange(true, std::memory_order_relaxed);
    if (first && it->second.pid) {
        platform::interrupt_process_group(static_cast<pid_t>(*it->second.pid));
    }
    return {};
}

std::string format_file_size(uint64_t bytes) {
    constexpr double kKiB = 1024.0;
    const auto b = static_cast<double>(bytes);
    if (bytes >= (uint64_t{1} << 30)) {
        return fmt::format("{:.2f} GB", b / (kKiB * kKiB * kKiB));
    }
    if (bytes >= (uint64_t{1} << 20)) {
        return fmt::format("{:.1f} MB", b / (kKiB * kKiB));
    }
    if (bytes >= 1024) {
        return fmt::format("{:.0f} KB", b / kKiB);
    }
    return fmt::format("{} B", bytes);
}

}  // namespace vantrel
