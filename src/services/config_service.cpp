/*
 * Loads and saves config.json in the data folder, one caller at a time under a process-wide mutex.
 * load_config writes the defaults when the file is missing and parses the text when it is valid
 * UTF-8. On damage, it sets the bad bytes aside and overwrites the file with defaults only after
 * that backup succeeded.
 */
#include "services/config_service.hpp"

#include <mutex>

#include "services/data_file.hpp"
#include "services/paths.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace {

// Two saves at once would write the same config.tmp; one at a time keeps the file whole.
std::mutex config_file_mutex;

// Callers must hold config_file_mutex.
Result<void> save_locked(const AppConfig& config) {
    auto path = data_file::path_of("config.json");
    if (!path) {
        return fail(path.error());
    }
    return data_file::replace(*path, config_pretty_json_text(config));
}

}  // namespace

Result<AppConfig> load_config() {
    std::lock_guard lock(config_file_mutex);
    auto path = data_file::path_of("config.json");
    if (!path) {
        return fail(path.error());
    }
    if (!path_exists(*path)) {
        AppConfig defaults = AppConfig::defaults();
        // When the defaults cannot be written, the load fails rather than returning settings that
        // were never stored.
        if (auto saved = save_locked(defaults); !saved) {
            return fail(saved.error());
        }
        return defaults;
    }
    auto bytes = data_file::read(*path);
    if (!bytes) {
        return fail(bytes.error());
    }
    // Bytes that are not UTF-8 are handled like a parse error, with kNotUtf8 as the reason.
    auto config = is_valid_utf8(*bytes) ? config_from_text(*bytes)
                                        : std::unexpected(std::string(data_file::kNotUtf8));
    if (config) {
        return std::move(*config);
    }
    AppConfig defaults = AppConfig::defaults();
    // When the backup fails, the damaged file is left as it is, and only this run uses the
    // defaults. A failure to save the defaults is ignored, since they are returned all the same.
    if (data_file::set_aside_damaged(*path, *bytes, "CONFIG", config.error())) {
        (void)save_locked(defaults);
    }
    return defaults;
}

Result<void> save_config(const AppConfig& config) {
    std::lock_guard lock(config_file_mutex);
    return save_locked(config);
}

}  // namespace vantrel
