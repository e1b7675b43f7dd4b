/*
 * Serves pre-encoded video as if it were live: ffmpeg encodes the segments once into a folder, the
 * constructor reads their names from the full playlist and registers two handlers, and the
 * playlist handler lists a window whose edge grows by one segment per second of serving. Both
 * handlers first pass a mutex-guarded stall gate, which stall() closes, resume() opens and the
 * destructor breaks.
 */
#include "support/live_hls_server.hpp"

#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/child_process.hpp"
#include "support/eventually.hpp"

namespace vantrel::testing {

namespace fs = std::filesystem;

namespace {

// Players start a few segments behind the live edge; so does this playlist.
constexpr size_t kFirstVisible = 3;
constexpr size_t kWindow = 5;

bool make_segments(const fs::path& folder, int seconds, LiveHlsServer::Rate rate) {
    const bool high = rate == LiveHlsServer::Rate::High;
    // sh runs ffmpeg inside the folder given as $0, so the relative segment and playlist names
    // below land there.
    std::vector<std::string> args = {
        "-c",
        "cd \"$0\" && exec ffmpeg \"$@\"",
        folder.string(),
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        high ? "testsrc=size=320x240:rate=25" : "testsrc=size=160x120:rate=10",
        "-f",
        "lavfi",
        "-i",
        high ? "sine=frequency=440" : "sine=frequency=440:sample_rate=8000",
        "-t",
        std::to_string(seconds),
        "-c:v",
        "libx264",
        "-preset",
        "ultrafast",
        "-g",
        high ? "25" : "10",
        "-c:a",
        "aac"};
    if (high) {
        // A low quantiser gives a high bit rate, so a recording grows by hundreds of KiB a second.
        args.insert(args.end(), {"-qp", "8"});
    } else {
        args.insert(args.end(), {"-b:v", "8k", "-b:a", "8k", "-ac", "1"});
    }
    // -hls_list_size 0 keeps every segment in all.m3u8, and -g equal to the frame rate gives a
    // keyframe each second for the one-second cuts.
    args.insert(args.end(), {"-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                             "-hls_segment_filename", "seg%03d.ts", "all.m3u8"});
    auto run = platform::run_and_collect("sh", args, patience());
    if (!run || run->timed_out || !run->status.success()) {
        std::cerr << "ffmpeg failed: " << (run ? run->err : run.error().message()) << "\n";
        return false;
    }
    return true;
}

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

LiveHlsServer::LiveHlsServer(fs::path folder, int seconds, Rate rate) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    // ffmpeg ends the list of a finished encoding with its end tag: then every segment is there.
    const bool made = read_all(folder_ / "all.m3u8").find("#EXT-X-ENDLIST") != std::string::npos;
    // On a failed encoding the server never starts, so ready() stays false.
    if (!made && !make_segments(folder_, seconds, rate)) {
        return;
    }
    std::ifstream list(folder_ / "all.m3u8");
    for (std::string line; std::getline(list, line);) {
        if (line.starts_with("seg")) {
            segments_.push_back(line);
        }
    }
    server_.Get("/live.m3u8", [this](const httplib::Request&, httplib::Response& res) {
        if (!wait_unless_stalled()) {
            res.status = 503;
            return;
        }
        res.set_content(playlist(), "application/vnd.apple.mpegurl");
    });
    server_.Get(R"(/(seg\d+\.ts))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!wait_unless_stalled()) {
            res.status = 503;
            return;
        }
        res.set_content(read_all(folder_ / req.matches[1].str()), "video/mp2t");
    });
    // The clock starts before the server thread does, so handlers always read a set start time.
    started_ = std::chrono::steady_clock::now();
    running_.emplace(server_);
}

LiveHlsServer::~LiveHlsServer() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    // Stopping comes after the wake-up above, so requests held by a stall have already been
    // released to answer 503.
    running_.reset();
}

std::string LiveHlsServer::url() const {
    return running_->base_url() + "/live.m3u8";
}

void LiveHlsServer::stall() {
    // No notify is needed: waiters only sleep while stalled, and requests already past the gate
    // finish normally.
    std::lock_guard lock(mutex_);
    stalled_ = true;
}

void LiveHlsServer::resume() {
    {
        std::lock_guard lock(mutex_);
        stalled_ = false;
    }
    changed_.notify_all();
}

bool LiveHlsServer::wait_unless_stalled() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !stalled_ || ending_; });
    return !ending_;
}

std::string LiveHlsServer::playlist() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - started_)
                             .count();
    // Example: 10 s after start the edge is 3 + 10 = 13, so segments 8 to 12 are listed with media
    // sequence 8; at the start, segments 0 to 2 show. The edge stops at the last segment, after
    // which the same final window is served with no end tag.
    const size_t edge =
        std::min(segments_.size(), kFirstVisible + static_cast<size_t>(std::max<long>(0, elapsed)));
    const size_t first = edge > kWindow ? edge - kWindow : 0;
    std::string text = fmt::format(
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:{}\n", first);
    for (size_t i = first; i < edge; ++i) {
        text += "#EXTINF:1.000000,\n" + segments_[i] + "\n";
    }
    return text;
}

}  // namespace vantrel::testing
