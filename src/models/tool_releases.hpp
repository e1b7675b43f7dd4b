#pragma once

#include <string>
#include <string_view>

// Where the three tool installers download their releases from. Apart from the installers so
// that the application state, which carries the folders, sits below the services.
namespace vantrel {

// Release download folders; the asset names are fixed per tool (services/tool_installer.hpp),
// so a test can serve the same layout from a loopback server.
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

}  // namespace vantrel
