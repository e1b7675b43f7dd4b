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

// The complete yt-dlp argument list for one download: "--ignore-config", then the groups in
// their fixed order, ending with "--" and the address. Looks ffmpeg up once; otherwise pure.
std::vector<std::string> build_ytdlp_args(const DownloadRequest& request, const AppConfig& config,
                                          std::string_view output_dir);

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
