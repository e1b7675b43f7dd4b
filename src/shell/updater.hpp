#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "events.hpp"
#include "shell/bridge.hpp"
#include "update/self_update.hpp"
#include "util/worker_pool.hpp"

namespace vantrel::shell {

// The page's updater operations ("updater.check", "updater.download_and_install") on top of
// the windowless updater. Each runs on a worker of its own and answers from there; the download
// reports its progress as "update-download-progress" events. The page names an update only by
// the id the check gave it, so it can never make the shell fetch an address of its choosing.
class Updater : public UpdaterOperations {
  public:
    Updater(update::UpdaterOptions options, EventEmitter& events)
        : options_(std::move(options)), events_(events) {}

    void check(ReplyPtr reply) override;
    void download_and_install(uint64_t update_id, ReplyPtr reply) override;

    // The update folder the settings show ("https://host/updates/vantrel"); empty without an
    // update server.
    std::string folder_address() const { return update::update_folder_address(options_.endpoint); }

  private:
    const update::UpdaterOptions options_;
    EventEmitter& events_;

    std::mutex mutex_;
    std::map<uint64_t, update::UpdateOffer> offers_;  // guarded by mutex_
    uint64_t next_id_ = 1;                            // guarded by mutex_
    bool installing_ = false;                         // guarded by mutex_

    WorkerPool pool_;  // last: its destructor waits for running checks and downloads
};

// The page learns the update folder from this script, run before its own.
std::string updater_page_script(const std::string& folder_address);

}  // namespace vantrel::shell
