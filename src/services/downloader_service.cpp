#include "services/downloader_service.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include "platform/child_process.hpp"
#include "services/download_finish.hpp"
#include "services/download_run.hpp"

namespace vantrel {

void emit_log(EventEmitter& events, std::string_view id, std::string_view level,
              std::string_view text) {
    events.emit("download-log",
                log_message_json_text({std::string(id), std::string(level), std::string(text)}));
}

Result<void> execute_download(EventEmitter& events, const DownloadRequest& request,
                              const AppConfig& config, std::shared_ptr<ActiveProcesses> registry) {
    auto run = start_download(events, request, config, std::move(registry));
    if (!run) {
        return fail(run.error());
    }
    const PumpEnd end = pump_lines(**run);
    return finish_download(**run, end);
}

namespace {

// Marks one registered download as cancelled and interrupts it. Called under the registry's lock.
void stop_locked(ActiveProcess& process) {
    // Interrupt once: a second SIGINT could cut short the clean finish the first one asked for.
    // Sent under the lock: on its ordinary ends a driver takes its entry out before yt-dlp is
    // reaped, so the pid still names yt-dlp's group. After RegistryEntry::keep, or for a moment
    // when a driver leaves early (its ChildProcess goes before its entry), it may not.
    const bool first = !process.cancel_flag->exchange(true, std::memory_order_relaxed);
    if (first && process.pid) {
        platform::interrupt_process_group(static_cast<pid_t>(*process.pid));
    }
}

}  // namespace

Result<void> cancel_download(ActiveProcesses& registry, std::string_view id) {
    std::lock_guard lock(registry.mutex);
    const auto it = registry.entries.find(std::string(id));
    if (it == registry.entries.end()) {
        return fail(AppError::not_found("Aktif indirme işlemi bulunamadı"));
    }
    stop_locked(it->second);
    return {};
}

bool stop_downloads_for_exit(ActiveProcesses& registry, std::chrono::milliseconds limit) {
    std::unique_lock lock(registry.mutex);
    for (auto& [id, process] : registry.entries) {
        stop_locked(process);
    }
    // The drivers run on workers and need the lock only for moments; the wait lets go of it.
    return registry.finished.wait_for(lock, limit, [&] { return registry.unfinished == 0; });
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
