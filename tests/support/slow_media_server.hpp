#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <httplib.h>

#include "support/loopback_server.hpp"

namespace vantrel::testing {

// Serves the files of one folder on 127.0.0.1 at a limited rate (ranges honoured), so a real
// yt-dlp download takes long enough to report progress and to be cancelled mid-way.
class SlowMediaServer {
  public:
    SlowMediaServer(std::filesystem::path folder, size_t bytes_per_second);
    ~SlowMediaServer();

    std::string url(const std::string& file) const;

  private:
    std::filesystem::path folder_;
    size_t chunk_;
    httplib::Server server_;
    std::optional<LoopbackServer> running_;
};

// Generates media with the real ffmpeg; false (with the reason on stderr) when it fails.
bool make_clip(const std::filesystem::path& file, int seconds);
// A video-only and an audio-only HLS rendition of `clip` with a master playlist `name`.m3u8 that
// lists both, so yt-dlp must fetch two formats and merge them.
bool make_split_hls(const std::filesystem::path& clip, const std::string& name);

}  // namespace vantrel::testing
