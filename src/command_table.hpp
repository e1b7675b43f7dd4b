#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/command.hpp"
#include "events.hpp"
#include "state.hpp"
#include "util/worker_pool.hpp"

namespace vantrel {

// Routes the page's command calls to their handlers. Every call runs as its own task, so no
// call waits for another; each is answered exactly once.
class CommandTable {
  public:
    using Reply = std::function<void(CommandAnswer)>;

    CommandTable(AppState& state, EventEmitter& events, ServiceAddresses addresses = {})
        : state_(state), events_(events), addresses_(std::move(addresses)) {}

    // False when `name` is none of the commands (the caller rejects with
    // command_not_found_text); otherwise `reply` is called once, from a worker thread.
    bool dispatch(std::string_view name, nlohmann::json args, Reply reply);

    // Runs one call to its end; an unknown name answers the not-found text.
    CommandAnswer call(std::string_view name, nlohmann::json args);

  private:
    AppState& state_;
    EventEmitter& events_;
    const ServiceAddresses addresses_;
    WorkerPool pool_;  // last: its destructor waits for running calls
};

}  // namespace vantrel
