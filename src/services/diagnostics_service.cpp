/*
 * Opens the log folder in the file manager and builds a plain-text diagnostics report. The report
 * gathers the version, system, local time, each tool's resolved path, the log folder and the last
 * 30 log lines. Each line ends in a newline, and the whole is framed by rules of 41 '='
 * characters.
 */
#include "services/diagnostics_service.hpp"

#include <filesystem>
#include <vector>

#include "platform/opener.hpp"
#include "platform/system_info.hpp"
#include "services/logger_service.hpp"
#include "services/paths.hpp"
#include "util/local_time.hpp"
#include "util/utf8.hpp"
#include "version.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Must agree with the "Son 30 Satır" heading written into the report.
constexpr size_t kReportLogLines = 30;

std::string tool_status(std::string_view tool, std::string_view when_missing) {
    const fs::path path = resolve_binary_path(tool);
    // Only checks that the resolved path exists; the tool is not run. The missing text lets deno
    // be shown as optional.
    if (path_exists(path)) {
        return "Yüklü (" + sanitize_utf8(path.string()) + ")";
    }
    return std::string(when_missing);
}

}  // namespace

Result<void> open_log_folder() {
    auto base = get_app_data_dir();
    if (!base) {
        return fail(base.error());
    }
    const fs::path folder = *base / "logs";
    if (!path_exists(folder)) {
        std::error_code ec;
        // A folder that cannot be created is not an error here; the opener's own failure is what
        // gets reported.
        fs::create_directories(folder, ec);  // the file manager is started all the same
    }
    if (auto opened = platform::open_with_default_app(folder); !opened) {
        return fail(AppError::process("Log klasörü açılamadı: " + opened.error().message()));
    }
    return {};
}

Result<std::string> generate_diagnostics_report() {
    const std::string system = platform::system_description();
    auto base = get_app_data_dir();
    if (!base) {
        return fail(base.error());
    }
    // Sanitizing keeps path bytes that are not UTF-8 from breaking the report text.
    const std::string log_folder = sanitize_utf8((*base / "logs").string());
    const std::string ytdlp = tool_status("yt-dlp", "Eksik / Sistem PATH üzerinde");
    const std::string ffmpeg = tool_status("ffmpeg", "Eksik / Sistem PATH üzerinde");
    const std::string deno = tool_status("deno", "Yüklü değil (Opsiyonel)");

    const std::vector<std::string> recent = get_recent_logs(kReportLogLines);
    // Log lines are joined by '\n' with no trailing one, since the report loop adds it.
    std::string logs = recent.empty() ? "Henüz log kaydı bulunmuyor." : recent.front();
    for (size_t i = 1; i < recent.size(); ++i) {
        logs += '\n';
        logs += recent[i];
    }
    const std::string time = local_time_text("%Y-%m-%d %H:%M:%S");

    const std::string rule(41, '=');
    std::string report;
    for (const std::string& line : {
             rule,
             std::string("Vantrel Sistem & Teşhis Raporu"),
             rule,
             "Sürüm: v" + std::string(kAppVersion),
             "İşletim Sistemi: " + system,
             "Zaman: " + time,
             std::string(),
             std::string("[BİLEŞENLER & MOTORLAR]"),
             "yt-dlp: " + ytdlp,
             "FFmpeg: " + ffmpeg,
             "Deno JS: " + deno,
             "Log Dizini: " + log_folder,
             std::string(),
             std::string("[SON SİSTEM VE İNDİRME LOGLARI (Son 30 Satır)]"),
             logs,
         }) {
        report += line;
        report += '\n';
    }
    // The closing rule has no newline after it.
    report += rule;
    return report;
}

}  // namespace vantrel
