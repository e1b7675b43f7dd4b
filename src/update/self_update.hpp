#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "error.hpp"
#include "update/release_manifest.hpp"
#include "util/semantic_version.hpp"

// The self-updater without any window: reads the update manifest, downloads the new program
// file beside the running one, verifies its minisign signature and puts it in place of the
// program. Restarting is the shell's job.
namespace vantrel::update {

struct UpdaterOptions {
    std::string endpoint;  // the manifest's address; empty: no update server
    std::string pubkey;    // Base64 of the minisign public key text; empty: no key
    SemanticVersion current;
    // The program file to replace: the real path of the running executable, found at start
    // (later, after a replacement, /proc/self/exe no longer names it).
    std::filesystem::path program;
    // What the new file must match in kind (class, byte order, machine).
    std::filesystem::path running_image = "/proc/self/exe";
    bool allow_loopback_http = false;  // test builds only
    size_t max_manifest_bytes = 1 << 20;
    std::chrono::milliseconds manifest_timeout{30'000};
    uint64_t max_download_bytes = uint64_t{512} << 20;
    std::chrono::seconds download_stall_timeout{60};
    // Chunks arriving closer together than this are reported as one "Progress".
    std::chrono::milliseconds progress_interval{50};
};

// Asks the update server for a newer release. None when the server's version is not newer;
// an error when there is no server or key, the server cannot be reached or its manifest is
// unusable.
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterOptions& options);

struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind;
    // Started: the download's length when the server gave one; Progress: the bytes received
    // since the previous report.
    std::optional<uint64_t> length;
};
using DownloadEvents = std::function<void(const DownloadEvent&)>;

// Downloads the offered file to a temporary file beside the program, verifies it and renames it
// over the program, keeping the program's mode. Any failure removes the temporary file and
// leaves the program as it was; a program folder that cannot be written fails before anything
// is downloaded.
Result<void> download_and_install(const UpdaterOptions& options, const UpdateOffer& offer,
                                  const DownloadEvents& on_event);

// Removes the temporary files of update downloads beside `program` (".<name>.update-XXXXXX")
// that no installation will finish: the program calls it at start and when it quits, since an
// end without unwinding (closing the window, SIGTERM) leaves a download's file behind. Only one
// instance runs, so every such file is this instance's or a dead one's.
void remove_leftover_update_files(const std::filesystem::path& program);

// The folder of the update server that the settings show: the endpoint without its last
// segment ("https://host/updates/vantrel" for ".../updates/vantrel/latest.json").
std::string update_folder_address(std::string_view endpoint);

}  // namespace vantrel::update
