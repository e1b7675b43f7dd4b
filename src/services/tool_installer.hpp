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

// The asset names inside each release folder (models/tool_releases.hpp), with the checksum
// file the release publishes beside it.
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

// Each downloads its tool from `release_base` (a folder of models/tool_releases.hpp, or a test
// server), checks the SHA-256 the release publishes, installs the executables into the data
// folder's `bin` and answers with the version the installed tool reports (or a fixed
// fallback). A second installation of a tool while one is running is refused at once
// (InvalidInput "<tool> kurulumu zaten sürüyor"), so two never write the same files.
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

// Removes from the data folder's `bin` what installations cut short by a crash or a kill left
// there (remove_install_leftovers in executable_install.hpp). The one running instance calls
// it at start, before the page can start an installation.
void remove_tool_install_leftovers();

}  // namespace vantrel
