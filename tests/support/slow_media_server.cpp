/*
 * Serves the files of one folder over a loopback HTTP server in small timed pieces, and builds
 * test media with the real ffmpeg. The constructor registers one catch-all route. Its handler
 * reads the whole requested file into a shared buffer, then hands httplib a content provider that
 * sleeps one tick before writing at most chunk_ bytes. running_ wraps server_ last, once the route
 * and chunk_ are in place, and the destructor ends it before the other members go. make_clip and
 * make_split_hls both run ffmpeg inside the target folder through run_ffmpeg, and make_split_hls
 * needs a clip that make_clip has already written.
 */
#include "support/slow_media_server.hpp"

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "support/eventually.hpp"

namespace vantrel::testing {

namespace fs = std::filesystem;

namespace {

// Length of the pause before each write; together with chunk_ it sets the rate.
constexpr auto kTick = std::chrono::milliseconds(50);

// Picks the Content-Type from the extension alone, so any other extension, or none at all, is
// served as MP4.
std::string content_type(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".m3u8") {
        return "application/vnd.apple.mpegurl";
    }
    if (ext == ".ts") {
        return "video/mp2t";
    }
    if (ext == ".html") {
        return "text/html; charset=utf-8";  // a page yt-dlp's generic extractor reads as a playlist
    }
    return "video/mp4";
}

// Prepends quiet output and -y, so a rerun overwrites earlier outputs. Fails on a launch error, on
// a run longer than patience() or on a nonzero exit, and prints ffmpeg's stderr or the launch
// error.
bool run_ffmpeg(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
    full.insert(full.end(), args.begin(), args.end());
    // ffmpeg writes relative names into the current folder; run it through sh to set that.
    std::vector<std::string> sh = {"-c", "cd \"$0\" && exec ffmpeg \"$@\"", cwd.string()};
    // Under sh -c the first word after the script becomes $0, so the folder lands in $0 and the
    // ffmpeg arguments in "$@".
    sh.insert(sh.end(), full.begin(), full.end());
    auto run = platform::run_and_collect("sh", sh, patience());
    if (!run || run->timed_out || !run->status.success()) {
        std::cerr << "ffmpeg failed: " << (run ? run->err : run.error().message()) << "\n";
        return false;
    }
    return true;
}

}  // namespace

// chunk_ is the number of bytes per tick. At 20000 bytes per second and a 50 ms tick it is 20000 *
// 50 / 1000 = 1000. The max with 1 keeps a tiny rate from rounding to 0, which would write
// nothing.
SlowMediaServer::SlowMediaServer(fs::path folder, size_t bytes_per_second)
    : folder_(std::move(folder)),
      chunk_(std::max<size_t>(1, bytes_per_second * kTick.count() / 1000)) {
    server_.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        // The capture group holds the whole path after the first slash, so files in subfolders of
        // folder_ can be fetched too.
        const fs::path file = folder_ / req.matches[1].str();
        // Shared so that the buffer outlives this handler; the provider lambda holds a copy and
        // reads from it on later calls.
        auto data = std::make_shared<std::string>();
        {
            std::ifstream in(file, std::ios::binary);
            // A file that cannot be opened gets a 404 with no body.
            if (!in) {
                res.status = 404;
                return;
            }
            data->assign(std::istreambuf_iterator<char>(in), {});
        }
        // The total size is given up front, so the client sees a length, and the provider is
        // called with successive offsets until the requested bytes are written.
        res.set_content_provider(
            data->size(), content_type(file),
            [this, data](size_t offset, size_t length, httplib::DataSink& sink) {
                // Writes at most chunk_ bytes per call, even when more is asked for. A
                // 1,000,000-byte file at a chunk_ of 1000 takes 1000 calls, about 50 seconds.
                const size_t n = std::min(length, chunk_);
                std::this_thread::sleep_for(kTick);
                // The result of the write is returned, so a failed write stops further calls.
                return sink.write(data->data() + offset, n);
            });
    });
    // Emplaced last, after the route exists and chunk_ is set.
    running_.emplace(server_);
}

SlowMediaServer::~SlowMediaServer() {
    // Ends running_ in the destructor body, while server_ and folder_ are still alive.
    running_.reset();
}

std::string SlowMediaServer::url(const std::string& file) const {
    // Only valid while running_ holds a server; file is appended as given, without escaping.
    return running_->base_url() + "/" + file;
}

// Renders a testsrc picture with a 440 Hz tone, cut to `seconds` by -t and -shortest. -g 25 at 25
// fps puts a keyframe every second, and +faststart moves the MP4 index to the front. The output is
// written under file's bare name, inside its own folder.
bool make_clip(const fs::path& file, int seconds) {
    const std::string t = std::to_string(seconds);
    return run_ffmpeg({"-f",         "lavfi",
                       "-i",         "testsrc=size=320x240:rate=25",
                       "-f",         "lavfi",
                       "-i",         "sine=frequency=440",
                       "-t",         t,
                       "-c:v",       "libx264",
                       "-preset",    "ultrafast",
                       "-g",         "25",
                       "-c:a",       "aac",
                       "-shortest",  "-movflags",
                       "+faststart", file.filename().string()},
                      file.parent_path());
}

// Copies the clip's video and audio into two HLS streams of about one-second segments without
// re-encoding. The audio step runs only if the video step worked, and a failure returns false
// before the master playlist is written.
bool make_split_hls(const fs::path& clip, const std::string& name) {
    const fs::path folder = clip.parent_path();
    if (!run_ffmpeg({"-i", clip.filename().string(), "-map", "0:v", "-c", "copy", "-f", "hls",
                     "-hls_time", "1", "-hls_playlist_type", "vod", "-hls_segment_filename",
                     name + "_v%03d.ts", name + "_video.m3u8"},
                    folder) ||
        !run_ffmpeg({"-i", clip.filename().string(), "-map", "0:a", "-c", "copy", "-f", "hls",
                     "-hls_time", "1", "-hls_playlist_type", "vod", "-hls_segment_filename",
                     name + "_a%03d.ts", name + "_audio.m3u8"},
                    folder)) {
        return false;
    }
    // Codecs named, so yt-dlp sees one video-only and one audio-only format.
    std::ofstream(folder / (name + ".m3u8"))
        << "#EXTM3U\n"
        << "#EXT-X-STREAM-INF:BANDWIDTH=250000,RESOLUTION=320x240,CODECS=\"avc1.64000d\"\n"
        << name << "_video.m3u8\n"
        << "#EXT-X-STREAM-INF:BANDWIDTH=76000,CODECS=\"mp4a.40.2\"\n"
        << name << "_audio.m3u8\n";
    // For the name "clip" the folder now holds clip_video.m3u8 with clip_v000.ts onward,
    // clip_audio.m3u8 with clip_a000.ts onward, and clip.m3u8 naming both.
    return true;
}

}  // namespace vantrel::testing
