#pragma once

#include <nlohmann/json.hpp>

#include "commands/command.hpp"

namespace vantrel {

// "discover_kick" {"input": string} -> KickDiscoveryResponse
CommandAnswer discover_kick_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
