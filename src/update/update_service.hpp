#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "events.hpp"
#include "update/self_update.hpp"
#include "util/worker_pool.hpp"

namespace vantrel::update {

// One answer to the page: the JSON text of the result, or the text the call is refused with.
using UpdateAnswer = std::expected<std::string, std::string>;

// The self-update as the page drives it. A check hands out an id for each update it finds, and
// only an update found that way can be installed: the page names an update by that id alone,
// so it can never make the program fetch an address of its choosing. Checks and installations
// run on a pool of their own, since a download may take minutes; an installation reports its
// download as "update-download-progress" events, and only one runs at a time.
class UpdateService {
  public:
    // Called exactly once per call: from a worker, or before the call returns when it is
    // refused at once.
    using Reply = std::function<void(UpdateAnswer)>;

    UpdateService(UpdaterOptions options, EventEmitter& events)
        : options_(std::move(options)), events_(events) {}

    // Answers null when there is no newer release, else the update's id and what the page
    // shows ({"id", "version", "current_version", "date", "notes"}).
    void check(Reply reply);
    // Downloads, verifies and installs the update the check named `update_id`; answers null.
    // An id no check gave, or a second installation while one runs, is refused at once.
    void download_and_install(uint64_t update_id, Reply reply);

    // The update folder the settings show ("https://host/updates/vantrel"); empty without an
    // update server.
    std::string folder_address() const { return update_folder_address(options_.endpoint); }

  private:
    const UpdaterOptions options_;
    EventEmitter& events_;

    std::mutex mutex_;
    std::map<uint64_t, UpdateOffer> offers_;  // guarded by mutex_
    uint64_t next_id_ = 1;                    // guarded by mutex_
    bool installing_ = false;                 // guarded by mutex_

    WorkerPool pool_;  // last: its destructor waits for running checks and downloads
};

}  // namespace vantrel::update
