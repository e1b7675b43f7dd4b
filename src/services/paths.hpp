#pragma once

#include <filesystem>
#include <string_view>

#include "error.hpp"

namespace vantrel {

// Whether the file system can give the entry's metadata (links followed; any kind of entry).
// A path holding a NUL byte has none.
bool path_exists(const std::filesystem::path& path);

// Vantrel's per-user data folder, worked out anew on every call (APPDATA may change).
Result<std::filesystem::path> get_app_data_dir();

// Creates the data folder, then `bin`, then `logs`, stopping at the first failure.
Result<void> ensure_dirs();

// `logs/vantrel.log` in the data folder; creates nothing.
Result<std::filesystem::path> get_log_path();

// Data folder `bin`, then `bin` beside the program, then the program's folder, else the bare name
// (left to the system's program search when the child is started). Never fails.
std::filesystem::path resolve_binary_path(std::string_view tool);

}  // namespace vantrel
