#include "services/paths.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/user_folders.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace fs = std::filesystem;

bool path_exists(const fs::path& path) {
    // The system would see only the part before a NUL byte: such a path names no entry.
    if (path.native().find('\0') != fs::path::string_type::npos) {
        return false;
    }
    std::error_code ec;
    (void)fs::status(path, ec);
    return !ec;
}

Result<fs::path> get_app_data_dir() {
    // An empty value counts as unset, as on Windows, where a variable cannot be empty: it would
    // otherwise put the data folder relative to whatever the working folder is.
    if (const char* appdata = std::getenv("APPDATA");
        appdata != nullptr && *appdata != '\0' && is_valid_utf8(appdata)) {
        return fs::path(appdata) / "Vantrel";
    }
    if (auto roaming = platform::roaming_app_data_dir()) {
        return *roaming / "Vantrel";
    }
    return fail(AppError::not_found("Kullanıcı veri dizini (AppData) belirlenemedi"));
}

Result<void> ensure_dirs() {
    constexpr std::array<std::string_view, 3> subfolders = {"", "bin", "logs"};
    for (std::string_view sub : subfolders) {
        auto base = get_app_data_dir();
        if (!base) {
            return fail(base.error());
        }
        const fs::path folder = sub.empty() ? *base : *base / sub;
        if (path_exists(folder)) {
            continue;
        }
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            return fail(AppError::from(ec));
        }
    }
    return {};
}

Result<fs::path> get_log_path() {
    auto base = get_app_data_dir();
    if (!base) {
        return fail(base.error());
    }
    return *base / "logs" / "vantrel.log";
}

fs::path resolve_binary_path(std::string_view tool) {
    const std::string file = platform::executable_file_name(tool);
    if (auto base = get_app_data_dir()) {
        if (auto candidate = *base / "bin" / file; path_exists(candidate)) {
            return candidate;
        }
    }
    if (auto exe = platform::current_executable(); exe && exe->has_parent_path()) {
        const fs::path folder = exe->parent_path();
        for (const fs::path& candidate : {folder / "bin" / file, folder / file}) {
            if (path_exists(candidate)) {
                return candidate;
            }
        }
    }
    return fs::path(file);
}

}  // namespace vantrel
