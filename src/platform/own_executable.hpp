#pragma once

#include <filesystem>

#include "error.hpp"

namespace vantrel::platform {

// The real path of the running program's file. Ask at start: once the file has been replaced,
// /proc/self/exe names the old, deleted one.
Result<std::filesystem::path> own_executable_path();

}  // namespace vantrel::platform
