#pragma once

#include <memory>
#include <string>

#include "error.hpp"
#include "models/config.hpp"
#include "models/download.hpp"
#include "state.hpp"

namespace vantrel {

// The folder a download writes into: the request's folder, else the settings' folder, else the
// user's downloads folder (or "Downloads" when there is none).
std::string choose_output_dir(const DownloadRequest& request, const AppConfig& config);

// The target of `request` under `config`: the trimmed address, the output folder resolved
// (symbolic links, "." and "..", trailing separators), the media type ("audio" or "video") and
// the extension, as the yt-dlp command line reads them.
DownloadTarget download_target(const DownloadRequest& request, const AppConfig& config);

// Holds one target in the registry's `targets` until it is destroyed.
class TargetClaim {
  public:
    TargetClaim(TargetClaim&& other) noexcept;
    TargetClaim& operator=(TargetClaim&&) = delete;
    ~TargetClaim();

  private:
    friend Result<TargetClaim> claim_download_target(std::shared_ptr<ActiveProcesses> registry,
                                                     DownloadTarget target);
    TargetClaim(std::shared_ptr<ActiveProcesses> registry, DownloadTarget target)
        : registry_(std::move(registry)), target_(std::move(target)) {}

    std::shared_ptr<ActiveProcesses> registry_;
    DownloadTarget target_;
};

// Claims `target` for a download about to start. A target already under way is refused
// (InvalidInput): however the page came to ask twice (a double press, a later view of a tab,
// two tabs), a second writer of the same file never starts.
Result<TargetClaim> claim_download_target(std::shared_ptr<ActiveProcesses> registry,
                                          DownloadTarget target);

}  // namespace vantrel
