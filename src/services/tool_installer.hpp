#pragma once

// The three tool installers: each downloads its tool's release, checks it against the checksum
// the release publishes, installs the executables into the data folder's `bin` and asks the
// installed tool for its version.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "error.hpp"

namespace vantrel {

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
