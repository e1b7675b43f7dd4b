#include "services/download_finish.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "models/history.hpp"
#include "platform/file_system.hpp"
#include "services/downloader_service.hpp"
#include "services/history_service.hpp"
#include "services/logger_service.hpp"
#include "util/json_write.hpp"
#include "util/local_time.hpp"

namespace vantrel {

namespace fs = std::filesystem;
using Clock = DownloadRun::Clock;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view kDash = "—";

DownloadProgress end_row(std::string_view id, std::string_view status, std::string_view message) {
    return {std::string(id),     0.0F,
            std::string(kDash),  std::string(kDash),
            std::string(kDash),  std::string(kDash),
            std::string(status), std::string(message)};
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

// The history's entry for the run's request, whose file is `path` ("" when none was announced)
// of `size` as the history shows it: titled by the announced file name, else by the address.
HistoryItem history_entry(const DownloadRun& run, std::string path, std::string size) {
    const DownloadRequest& request = run.request;
    const std::string& file_title = run.announced.file_title();
    std::string title = file_title.empty() ? request.url : file_title;
    return {request.id,       local_time_text("%d.%m.%Y %H:%M"),
            std::move(title), request.url,
            request.format,   std::move(size),
            std::move(path),  std::string(kStatusCompleted)};
}

// Whether a live recording that yt-dlp ended with success holds anything: a file of its own
// (not one that was in the folder, nor one yt-dlp found there) with something in it.
bool recorded_something(const DownloadRun& run) {
    const std::string& destination = run.announced.destination();
    const std::vector<std::string>& found = run.announced.already_there();
    const std::optional<std::string> name = file_name_of(destination);
    if (!name || (run.before && run.before->contains(*name)) ||
        std::find(found.begin(), found.end(), destination) != found.end()) {
        return false;
    }
    std::error_code ec;
    const uint64_t bytes = fs::file_size(destination, ec);
    return !ec && bytes > 0;
}

// A live recording that yt-dlp ended with success but that recorded nothing is no finished
// download: no history entry, no "download-complete", and an error answer.
Result<void> end_recorded_nothing(DownloadRun& run) {
    const std::string& id = run.request.id;
    log("warn", "DOWNLOAD",
        fmt::format("Canlı yayın kaydında hiçbir şey kaydedilmedi [{}]: {}", log_quote(id),
                    log_quote(run.request.url)));
    emit_progress(run.events, end_row(id, kStatusError, "Hiçbir şey kaydedilmedi"));
    emit_log(run.events, id, "error", "❌ Canlı yayından hiçbir şey kaydedilmedi.");
    return fail(AppError::download("Canlı yayından hiçbir şey kaydedilmedi"));
}

Result<void> succeed(DownloadRun& run) {
    const std::string& id = run.request.id;
    if (run.announced.live() && !recorded_something(run)) {
        return end_recorded_nothing(run);
    }
    // Done before the success is told: the folder is then as the download leaves it.
    remove_consumed_files(run.output_dir, run.before, run.announced, run.consumed.items(true));
    emit_progress(run.events,
                  DownloadProgress{id, 100.0F, "Tamamlandı", "100%", "Tamamlandı", "00:00",
                                   std::string(kStatusCompleted), "İndirme başarıyla tamamlandı!"});
    emit_log(run.events, id, "success", "✅ İndirme ve dönüştürme tamamlandı!");

    const std::string& destination = run.announced.destination();
    std::string size(kDash);
    if (!destination.empty()) {
        std::error_code ec;
        const fs::path file(destination);
        if (fs::exists(fs::symlink_status(file, ec))) {
            const auto bytes = fs::file_size(file, ec);
            size = ec ? std::string(kDash) : format_file_size(bytes);
        }
    }
    const HistoryItem item = history_entry(run, destination, std::move(size));
    log("info", "DOWNLOAD",
        fmt::format("İndirme başarıyla tamamlandı [{}]: {} ({}) -> {}", log_quote(id),
                    log_quote(item.title), item.size, item.file_path));
    (void)add_history_item(item);  // the file is there either way
    run.events.emit("download-complete", compact_json_text(history_item_to_json(item)));
    return {};
}

Result<void> end_failed(DownloadRun& run) {
    const std::string& id = run.request.id;
    // The item it failed on keeps what its post-processing started from: it may not be done.
    remove_consumed_files(run.output_dir, run.before, run.announced, run.consumed.items(false));
    cleanup_partial_files(run.output_dir, run.announced.all(), run.before);
    log("error", "DOWNLOAD",
        fmt::format("İndirme süreci başarısız oldu [{}]: {}", log_quote(id),
                    log_quote(run.request.url)));
    emit_progress(run.events, end_row(id, kStatusError, "İndirme işleminde hata oluştu"));
    emit_log(run.events, id, "error", "❌ İndirme işleminde bir hata oluştu.");
    return fail(AppError::download("İndirme süreci başarısız çıkış yaptı"));
}

// The file a stopped recording left: yt-dlp's partial file, else the finished one. A file that
// was in the folder before the start is not this recording's.
std::optional<fs::path> recorded_file(const DownloadRun& run) {
    std::optional<fs::path> file = run.announced.recording();
    if (file && run.before && run.before->contains(file->filename().string())) {
        return std::nullopt;
    }
    return file;
}

// A partial file (a recording whose tree was killed, its stream stalled) takes the name yt-dlp
// gives a finished one, unless some file has that name by then: the history's Open then plays
// it. Gives the name the file has in the end.
fs::path with_final_name(const fs::path& file) {
    if (file.extension() != ".part") {
        return file;
    }
    fs::path named = file;
    named.replace_extension();
    if (platform::rename_new_name(file, named)) {
        return file;  // kept under its partial name
    }
    return named;
}

// A post-processor that the stop cut short (the remux of a finished recording) leaves its
// "<stem>.temp.<ext>" beside the file, which stays whole.
void remove_interrupted_remux(const DownloadRun& run, const fs::path& file) {
    const fs::path temp =
        file.parent_path() / (file.stem().string() + ".temp" + file.extension().string());
    std::error_code ec;
    if ((!run.before || !run.before->contains(temp.filename().string())) &&
        fs::symlink_status(temp, ec).type() == fs::file_type::regular) {
        (void)platform::remove_file(temp);
    }
}

// Stopping is how a live recording normally ends, so what it recorded is kept and goes into
// the history as a finished download does (though the download still ends as stopped). A file
// that ffmpeg wrote nothing into is no recording: it is removed, and said to be empty.
void keep_recording(DownloadRun& run) {
    const std::string& id = run.request.id;
    std::optional<fs::path> file = recorded_file(run);
    if (!file) {
        return;
    }
    std::error_code ec;
    const uint64_t bytes = fs::file_size(*file, ec);
    if (!ec && bytes == 0) {
        const bool removed = !platform::remove_file(*file);
        log("warn", "DOWNLOAD",
            fmt::format("Canlı yayın kaydında hiçbir şey kaydedilmedi [{}]: {}{}", log_quote(id),
                        file->string(), removed ? " (boş dosya silindi)" : ""));
        emit_log(run.events, id, "warn", "⚠ Hiçbir şey kaydedilmedi: " + file->string());
        return;
    }
    file = with_final_name(*file);
    remove_interrupted_remux(run, *file);
    log("info", "DOWNLOAD",
        fmt::format("Canlı yayın kaydı korundu [{}]: {}", log_quote(id), file->string()));
    emit_log(run.events, id, "info", "💾 Kayıt korundu: " + file->string());
    // The same entry as a finished download's, naming the file that is on disk.
    (void)add_history_item(
        history_entry(run, file->string(), ec ? std::string(kDash) : format_file_size(bytes)));
}

// The end of a cancelled download, wherever the pump noticed it: waits for yt-dlp (killing its
// tree after the grace), ends whatever it left running in its group, then removes what this
// download wrote into the folder, except a live recording, which is kept (keep_recording).
// The two ends differ on purpose in one line: noticed at a line, the console is cut short
// there, so it says why ("⛔ İndirme kullanıcı tarafından iptal edildi."); noticed when the
// output had already ended, the console ends with yt-dlp's own last line and gets nothing more.
// Both log the cancellation and send the cancelled row.
Result<void> end_cancelled(DownloadRun& run, PumpEnd seen) {
    const std::string& id = run.request.id;
    auto status = wait_after_cancel(run.child, run.cancel_seen.value_or(Clock::now()));
    if (!status) {
        run.entry.keep();
        return fail(AppError::io(status.error().message()));
    }
    // yt-dlp has ended but is not reaped yet, so its group id still names only its own
    // processes: a child that ignored the interrupt goes now.
    run.child.kill_tree();
    run.entry.remove();
    if (seen == PumpEnd::CancelledAtLine) {
        emit_log(run.events, id, "warn", "⛔ İndirme kullanıcı tarafından iptal edildi.");
    }
    log("warn", "DOWNLOAD",
        fmt::format("İndirme kullanıcı tarafından iptal edildi [{}]: {}", log_quote(id),
                    log_quote(run.request.url)));
    if (run.announced.live()) {
        keep_recording(run);
    } else {
        remove_consumed_files(run.output_dir, run.before, run.announced, run.consumed.items(false));
        remove_cancelled_files(run.output_dir, run.before, run.announced);
    }
    emit_progress(run.events, end_row(id, kStatusCancelled, "İptal edildi"));
    return fail(AppError::cancelled());
}

}  // namespace

Result<void> finish_download(DownloadRun& run, PumpEnd end) {
    if (end == PumpEnd::CancelledAtLine || run.entry.cancelled()) {
        return end_cancelled(run, end);
    }
    auto status = run.child.wait();
    if (!status) {
        run.entry.keep();
        return fail(AppError::io(status.error().message()));
    }
    run.entry.remove();
    return status->success() ? succeed(run) : end_failed(run);
}

}  // namespace vantrel
