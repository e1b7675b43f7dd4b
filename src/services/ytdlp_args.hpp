#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/config.hpp"
#include "models/download.hpp"

namespace vantrel {

// First on every yt-dlp command line. yt-dlp otherwise reads configuration files before its
// command line: "yt-dlp.conf" in the working folder (where anyone who can drop a file may put
// one), beside the program, the user's and the system's. One there could run any command
// ("--exec") or send the files elsewhere; the command line alone decides what yt-dlp does.
inline constexpr std::string_view kIgnoreConfig = "--ignore-config";

// The field that yt-dlp sets, from its own judgement of the stream ("is_live"), when the download
// is a live stream: such a download is a recording. yt-dlp says so in a console line that
// begins with kLiveStreamLine.
inline constexpr std::string_view kLiveRecordingField = "live_recording";
inline constexpr std::string_view kLiveStreamLine = "[MetadataParser] Parsed live_recording from ";

// The complete yt-dlp argument list for one download: "--ignore-config", then the groups in
// their fixed order, ending with "--" and the address. Looks ffmpeg up once; otherwise pure.
// `started` is the local date and time of the download's start as a file name may hold it
// ("2026-12-15 03-33-10"): a live recording's file is named by its title followed by it, so a
// recording never meets a file of an earlier one; any other download is named by its title.
std::vector<std::string> build_ytdlp_args(const DownloadRequest& request, const AppConfig& config,
                                          std::string_view output_dir, std::string_view started);

// The extension yt-dlp is asked for: `format` when it is made of ASCII letters, digits, "-" and
// "_" (or empty), else "mp4".
std::string ytdlp_extension(std::string_view format);

// Whether yt-dlp is asked to extract audio: `media_type` is exactly "audio"; any other value is a
// video download.
bool extracts_audio(std::string_view media_type);

// The cookie options of the settings: "--cookies <path>" for mode "file", "--cookies-from-browser
// <name>" for mode "browser", nothing otherwise or when the matching value is empty.
void append_cookie_args(std::vector<std::string>& args, const AppConfig& config);

// The argument list for showing: joined with single spaces, the user and password of the proxy
// setting `proxy` as "***" (yt-dlp itself still gets them).
std::string describe_ytdlp_args(const std::vector<std::string>& args, std::string_view proxy);

// "http://user:pw@host:1" -> "http://***:***@host:1"; a proxy without credentials is unchanged.
std::string mask_proxy_credentials(std::string_view proxy);

}  // namespace vantrel
