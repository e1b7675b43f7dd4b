#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "error.hpp"

// Handing files and folders to the desktop. Children started here are never waited for by the
// caller: they run in a session of their own with no descriptor of ours but /dev/null, and a
// background thread reaps each one when it ends.
namespace vantrel::platform {

// Starts `program` (looked up on PATH when it has no "/") with `args`, without a shell and
// without waiting. A failure to start is a Process error carrying the system's text.
Result<void> spawn_detached(const std::string& program, std::span<const std::string> args);

// Opens a file or folder with the desktop's default application (`xdg-open`). The file itself
// is never started as a program.
Result<void> open_with_default_app(const std::filesystem::path& target);

// Shows `target` selected in the file manager (D-Bus org.freedesktop.FileManager1.ShowItems
// through `gdbus`); when no file manager answers, opens the folder that holds it.
Result<void> reveal_in_file_manager(const std::filesystem::path& target);

// "file://" and the absolute path with every byte outside the unreserved set percent-encoded.
std::string file_uri(const std::filesystem::path& absolute);

}  // namespace vantrel::platform
