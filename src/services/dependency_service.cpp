/*
 * Probes an external tool by running it with a version flag under a time limit, and takes the
 * first line of its output as the version. Any failure to start, a non-zero exit or a timeout
 * counts as not installed.
 */
#include "services/dependency_service.hpp"

#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "services/paths.hpp"
#include "services/ytdlp_args.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel {

std::string version_from_output(std::string_view output) {
    // Invalid bytes are replaced first, so the version text is always valid UTF-8.
    const std::string text = sanitize_utf8(output);
    std::string_view line = trim_unicode_space(text);
    // Trimming comes first, so leading blank lines cannot give an empty version. A "\r\n" line
    // ending loses its "\r".
    if (const size_t lf = line.find('\n'); lf != std::string_view::npos) {
        line = line.substr(0, lf);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
    }
    return std::string(line);
}

BinaryCheck check_binary(std::string_view tool, std::chrono::milliseconds time_limit) {
    // ffmpeg knows only the single-dash spelling: "--version" makes it exit with an error.
    std::vector<std::string> args{tool == "ffmpeg" ? "-version" : "--version"};
    if (tool == "yt-dlp") {
        // kIgnoreConfig goes before "--version", so the user's yt-dlp configuration cannot change
        // the answer.
        args.insert(args.begin(), std::string(kIgnoreConfig));
    }
    auto run = platform::run_and_collect(resolve_binary_path(tool), args, time_limit);
    if (!run || run->timed_out || !run->status.success()) {
        // An empty BinaryCheck is not installed and has no version.
        return {};
    }
    return {true, version_from_output(run->out)};
}

}  // namespace vantrel
