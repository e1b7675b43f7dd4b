#pragma once

#include <chrono>
#include <functional>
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

// Starts the tool found by `resolve_binary_path` with "--version" ("-version" for ffmpeg) and
// reads its answer.
// Never fails: a tool that cannot start, exits non-zero or overruns `time_limit` is not installed.
BinaryCheck check_binary(std::string_view tool,
                         std::chrono::milliseconds time_limit = kVersionProbeTimeLimit);

// The version text of a "--version" answer: standard output as UTF-8 (invalid bytes replaced),
// trimmed of Unicode white space, up to its first line break.
std::string version_from_output(std::string_view output);

// Release download folders; the asset names are fixed per tool, so a test can serve the same
// layout from a loopback server.
// yt-dlp: the standalone Linux executable of the latest release and the release's SHA2-256SUMS.
inline constexpr std::string_view kYtdlpReleaseBase =
    "https://github.com/yt-dlp/yt-dlp/releases/latest/download";
// ffmpeg 7.1: the Linux x86-64 GPL build of the 7.1 release branch that BtbN's FFmpeg-Builds
// rebuilds under the "latest" release, with its checksums.sha256.
inline constexpr std::string_view kFfmpegReleaseBase =
    "https://github.com/BtbN/FFmpeg-Builds/releases/download/latest";
// deno: the x86-64 Linux zip of the latest release and its ".sha256sum" file.
inline constexpr std::string_view kDenoReleaseBase =
    "https://github.com/denoland/deno/releases/latest/download";

// The release folders the install commands download from; a test build may point all three at
// one loopback server.
struct ToolReleaseBases {
    std::string ytdlp{kYtdlpReleaseBase};
    std::string ffmpeg{kFfmpegReleaseBase};
    std::string deno{kDenoReleaseBase};
};

inline constexpr std::string_view kYtdlpAsset = "yt-dlp_linux";
inline constexpr std::string_view kYtdlpChecksums = "SHA2-256SUMS";
inline constexpr std::string_view kFfmpegAsset = "ffmpeg-n7.1-latest-linux64-gpl-7.1.tar.xz";
inline constexpr std::string_view kFfmpegChecksums = "checksums.sha256";
inline constexpr std::string_view kDenoAsset = "deno-x86_64-unknown-linux-gnu.zip";
inline constexpr std::string_view kDenoChecksums = "deno-x86_64-unknown-linux-gnu.zip.sha256sum";

// Called at each step of an installation with its percent and Turkish message.
using InstallProgress = std::function<void(float percent, std::string_view message)>;

// A release download that moves (almost) nothing for this long fails with a network error.
inline constexpr std::chrono::seconds kInstallStallLimit{60};

// Each downloads its tool from `release_base` (one of the constants above, or a test server),
// checks the SHA-256 the release publishes, installs the executables into the data folder's
// `bin` and answers with the version the installed tool reports (or a fixed fallback). A
// second installation of a tool while one is running is refused at once (InvalidInput
// "<tool> kurulumu zaten sürüyor"), so two never write the same files.
Result<std::string> install_ytdlp(std::string_view release_base, const InstallProgress& progress,
                                  std::chrono::seconds stall_limit);
Result<std::string> install_ffmpeg(std::string_view release_base, const InstallProgress& progress,
                                   std::chrono::seconds stall_limit);
Result<std::string> install_deno(std::string_view release_base, const InstallProgress& progress,
                                 std::chrono::seconds stall_limit);
// The same with kInstallStallLimit.
Result<std::string> install_ytdlp(std::string_view release_base, const InstallProgress& progress);
Result<std::string> install_ffmpeg(std::string_view release_base, const InstallProgress& progress);
Result<std::string> install_deno(std::string_view release_base, const InstallProgress& progress);

}  // namespace vantrel
