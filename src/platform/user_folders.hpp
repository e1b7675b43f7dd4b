#pragma once

#include <filesystem>
#include <optional>

namespace vantrel::platform {

// The per-user folder under which the data folder lives when APPDATA is not set:
// $XDG_CONFIG_HOME, else ~/.config. Empty when neither can be determined.
std::optional<std::filesystem::path> roaming_app_data_dir();

// The user's download folder: XDG_DOWNLOAD_DIR (from the environment or user-dirs.dirs),
// else $HOME/Downloads. Empty when no home folder is known.
std::optional<std::filesystem::path> downloads_dir();

// The running program's own executable, when the system can tell.
std::optional<std::filesystem::path> current_executable();

// The file name of an external tool's executable. Windows adds ".exe"; Linux uses the name as is.
std::string executable_file_name(std::string_view tool);

}  // namespace vantrel::platform
