#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "support/loopback_server.hpp"

namespace vantrel::testing {

// A live-style HLS stream on 127.0.0.1: "live.m3u8" is a sliding playlist without an end tag
// that gains one one-second MPEG-TS segment per second, as a broadcast does. stall() makes
// every request from then on hang without an answer (a stream whose source has gone quiet)
// until resume() or the server's end.
class LiveHlsServer {
  public:
    // High: hundreds of KiB a second. Low: about 5 KiB a second, so seconds of a recording fit
    // in ffmpeg's output buffer (32 KiB) and reach the disk only if ffmpeg writes them through.
    enum class Rate { High, Low };

    // Makes `seconds` segments of `rate` with the real ffmpeg in `folder`, or serves again those
    // an earlier server made there (encoding them is most of a short test's cost on a busy
    // machine); check ready() before use.
    LiveHlsServer(std::filesystem::path folder, int seconds = 90, Rate rate = Rate::High);
    ~LiveHlsServer();
    LiveHlsServer(const LiveHlsServer&) = delete;
    LiveHlsServer& operator=(const LiveHlsServer&) = delete;

    bool ready() const { return running_.has_value() && running_->port() > 0; }
    std::string url() const;  // the playlist

    void stall();
    void resume();

  private:
    // Blocks a request while the stream is stalled; false when the server is ending.
    bool wait_unless_stalled();
    std::string playlist() const;

    std::filesystem::path folder_;
    std::vector<std::string> segments_;
    std::chrono::steady_clock::time_point started_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stalled_ = false;
    bool ending_ = false;
    httplib::Server server_;
    std::optional<LoopbackServer> running_;
};

}  // namespace vantrel::testing
