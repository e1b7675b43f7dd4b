#pragma once

#include <optional>
#include <string>

namespace vantrel {

// Which external tools run here and what version they report. A version is absent exactly when
// the tool's installed flag is false; a present version may be empty.
struct DependencyStatus {
    bool ytdlp_installed = false;
    std::optional<std::string> ytdlp_version;
    bool ffmpeg_installed = false;
    std::optional<std::string> ffmpeg_version;
    bool deno_installed = false;
    std::optional<std::string> deno_version;
    std::string bin_dir;

    bool operator==(const DependencyStatus&) const = default;
};

// One step of a tool installation, sent to the page as "dep-install-progress".
struct DepProgressPayload {
    std::string name;
    float percent = 0;
    std::string message;
};

// Compact JSON in field order; an absent version is `null`.
std::string dependency_status_json_text(const DependencyStatus& status);
std::string dep_progress_json_text(const DepProgressPayload& payload);

}  // namespace vantrel
