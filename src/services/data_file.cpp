/*
 * Gives the settings and history stores their file paths, a bounded read, an atomic replace and a
 * backup of a damaged file; the file work itself is done by platform helpers. path_of creates the
 * data folders before returning a path, so a caller can write there at once.
 */
#include "services/data_file.hpp"

#include <fmt/format.h>

#include "platform/file_system.hpp"
#include "platform/regular_file.hpp"
#include "services/logger_service.hpp"
#include "services/paths.hpp"
#include "util/local_time.hpp"

namespace vantrel::data_file {

namespace fs = std::filesystem;

Result<fs::path> path_of(std::string_view name) {
    // A folder that cannot be created fails here, before any path is handed out.
    if (auto dirs = ensure_dirs(); !dirs) {
        return fail(dirs.error());
    }
    auto base = get_app_data_dir();
    if (!base) {
        return fail(base.error());
    }
    return *base / name;
}

Result<std::string> read(const fs::path& path) {
    return platform::read_regular_file(path, kMaxDataFileBytes);
}

Result<void> replace(const fs::path& target, std::string_view content) {
    return platform::replace_file_durably(target, content);
}

bool set_aside_damaged(const fs::path& file, std::string_view bytes, std::string_view category,
                       std::string_view reader_error) {
    log("warn", category,
        fmt::format("Bozuk {} tespit edildi ({}), yedekleniyor...", file.filename().string(),
                    reader_error));
    // The backup takes the damaged file's stem and the local time. For example, config.json
    // becomes config.corrupt-<time>.json in the same folder.
    const fs::path backup =
        file.parent_path() /
        fmt::format("{}.corrupt-{}.json", file.stem().string(), local_time_text("%Y%m%d-%H%M%S"));
    auto copied = platform::write_file_durably(backup, bytes);
    if (!copied) {
        (void)platform::remove_file(backup);  // a half-written copy is no backup
        log("error", category,
            fmt::format("Bozuk {} yedeklenemedi ({}); dosya olduğu gibi bırakıldı, varsayılan "
                        "değerlerle devam ediliyor",
                        file.filename().string(), copied.error().message()));
        // False tells the caller not to overwrite the damaged file.
        return false;
    }
    return true;
}

}  // namespace vantrel::data_file
