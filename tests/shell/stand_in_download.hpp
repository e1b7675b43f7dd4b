#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "window_driver.hpp"

// A download that runs until something ends it, for the tests of what quitting, restarting and
// updating do to running downloads.
namespace vantrel::testing {

struct StandInDownload {
    int tool = 0;   // the stand-in yt-dlp
    int child = 0;  // a child it started, as a real download starts ffmpeg
};

// A stand-in yt-dlp for the data folder's bin (the tool lookup tries it first) that starts a
// child of its own, writes both pids to `pids` and waits; the page's tool check only gets a
// version.
inline std::string waiting_ytdlp_script(const std::filesystem::path& pids) {
    return R"(#!/bin/sh
case "$*" in *--version*) echo 2099.01.01; exit 0;; esac
sleep 600 &
echo "$$ $!" > "$0.pids.tmp"
mv "$0.pids.tmp" ")" +
           pids.string() + R"("
wait
)";
}

// Starts download "dl-1" into `folder` through the page's bridge and waits until the stand-in
// has written its pids; zeros when it has not.
inline StandInDownload start_waiting_download(WindowDriver& window,
                                              const std::filesystem::path& pids,
                                              const std::filesystem::path& folder) {
    window.post(start_download_message("dl-1", folder));
    StandInDownload started;
    if (eventually([&] { return std::filesystem::exists(pids); })) {
        std::ifstream(pids) >> started.tool >> started.child;
    }
    return started;
}

}  // namespace vantrel::testing
