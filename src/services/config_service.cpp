#include "services/config_service.hpp"

#include <mutex>

#include "services/json_file.hpp"
#include "services/paths.hpp"

namespace vantrel {

namespace {

// Two saves at once would write the same config.tmp; one at a time keeps the file whole.
std::mutex config_file_mutex;

Result<void> save_locked(const AppConfig& config) {
    auto path = json_file::data_file("config.json");
    if (!path) {
        return fail(path.error());
    }
    return json_file::replace(*path, config_to_pretty_json(config));
}

}  // namespace

Result<AppConfig> load_config() {
    std::lock_guard lock(config_file_mutex);
    auto path = json_file::data_file("config.json");
    if (!path) {
        return fail(path.error());
    }
    if (!path_exists(*path)) {
        AppConfig defaults = AppConfig::defaults();
        if (auto saved = save_locked(defaults); !saved) {
            return fail(saved.error());
        }
        return defaults;
    }
    auto text = json_file::read_utf8(*path);
    if (!text) {
        return fail(text.error());
    }
    auto config = config_from_text(*text);
    if (config) {
        return std::move(*config);
    }
    json_file::set_aside_damaged(*path, "CONFIG", config.error());
    AppConfig defaults = AppConfig::defaults();
    (void)save_locked(defaults);
    return defaults;
}

Result<void> save_config(const AppConfig& config) {
    std::lock_guard lock(config_file_mutex);
    return save_locked(config);
}

}  // namespace vantrel
