#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace vantrel {

// Whether a tool ran and answered "--version", and the first line it printed. `version` is
// absent exactly when `installed` is false.
struct BinaryCheck {
    bool installed = false;
    std::optional<std::string> version;

    bool operator==(const BinaryCheck&) const = default;
};

// A tool that has not answered "--version" by then is killed and counts as not installed, so
// one hung tool cannot block the status check for good.
inline constexpr std::chrono::milliseconds kVersionProbeTimeLimit{15'000};

// Starts the tool found by `resolve_binary_path` with "--version" ("-version" for ffmpeg,
// "--ignore-config --version" for yt-dlp) and reads its answer.
// Never fails: a tool that cannot start, exits non-zero or overruns `time_limit` is not installed.
BinaryCheck check_binary(std::string_view tool,
                         std::chrono::milliseconds time_limit = kVersionProbeTimeLimit);

// The version text of a "--version" answer: standard output as UTF-8 (invalid bytes replaced),
// trimmed of Unicode white space, up to its first line break.
std::string version_from_output(std::string_view output);

}  // namespace vantrel
