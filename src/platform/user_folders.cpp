/*
 * Finds per-user folders from the environment and the XDG layout. Configuration comes from an
 * absolute XDG_CONFIG_HOME, else ~/.config. Downloads come from XDG_DOWNLOAD_DIR, then
 * user-dirs.dirs, then ~/Downloads. The running executable comes from /proc/self/exe, and a tool's
 * file name is used unchanged.
 */
#include "platform/user_folders.hpp"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace vantrel::platform {

namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so HOME="" gives no home folder.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::filesystem::path> home_dir() {
    if (auto home = env("HOME")) {
        return std::filesystem::path(*home);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> config_home() {
    // A relative XDG_CONFIG_HOME is ignored and the lookup falls back to ~/.config.
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg);
    }
    if (auto home = home_dir()) {
        return *home / ".config";
    }
    return std::nullopt;
}

// Reads XDG_DOWNLOAD_DIR="$HOME/..." from user-dirs.dirs, as xdg-user-dirs writes it.
std::optional<std::filesystem::path> download_dir_from_user_dirs() {
    auto config = config_home();
    auto home = home_dir();
    if (!config || !home) {
        return std::nullopt;
    }
    // A missing file leaves the stream failed, so the loop reads nothing and the result is none.
    std::ifstream in(*config / "user-dirs.dirs");
    std::string line;
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    while (std::getline(in, line)) {
        if (!line.starts_with(key)) {
            continue;
        }
        std::string value = line.substr(key.size());
        // Quotes are stripped only when they are at both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.starts_with("$HOME")) {
            // substr(5) drops the five characters of "$HOME". For example, "$HOME/Descargas" with
            // HOME=/home/u gives "/home/u/Descargas".
            return std::filesystem::path(home->string() + value.substr(5));
        }
        // A relative value is skipped, and the search goes on to later lines of the file.
        if (std::filesystem::path(value).is_absolute()) {
            return std::filesystem::path(value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_dir() {
    return config_home();
}

std::optional<std::filesystem::path> downloads_dir() {
    if (auto xdg = env("XDG_DOWNLOAD_DIR"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg);
    }
    if (auto from_file = download_dir_from_user_dirs()) {
        return from_file;
    }
    if (auto home = home_dir()) {
        return *home / "Downloads";
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> current_executable() {
    std::error_code ec;
    // The kernel link names the executable's path. When the link cannot be read, no path is
    // returned.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) {
        return std::nullopt;
    }
    return path;
}

std::string executable_file_name(std::string_view tool) {
    return std::string(tool);
}

}  // namespace vantrel::platform
