#pragma once

#include <cstdint>
#include <string>

#include "events.hpp"
#include "shell/bridge.hpp"
#include "update/update_service.hpp"

namespace vantrel::shell {

// The page's updater operations ("updater.check", "updater.download_and_install"), answered by
// the core's update service, which holds the updates found and runs the downloads.
class Updater : public UpdaterOperations {
  public:
    Updater(update::UpdaterOptions options, EventEmitter& events)
        : service_(std::move(options), events) {}

    void check(ReplyPtr reply) override;
    void download_and_install(uint64_t update_id, ReplyPtr reply) override;

    // The update folder the settings show; empty without an update server.
    std::string folder_address() const { return service_.folder_address(); }

  private:
    update::UpdateService service_;
};

// The page learns the update folder from this script, run before its own.
std::string updater_page_script(const std::string& folder_address);

}  // namespace vantrel::shell
