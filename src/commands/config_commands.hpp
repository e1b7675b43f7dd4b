#pragma once

#include <nlohmann/json.hpp>

#include "commands/command.hpp"

namespace vantrel {

// "get_config" {} -> AppConfig
CommandAnswer get_config_command(const nlohmann::json& args, CommandContext& ctx);
// "update_config" {"newConfig": AppConfig} -> null
CommandAnswer update_config_command(const nlohmann::json& args, CommandContext& ctx);
// "reset_config_to_defaults" {} -> AppConfig (the new settings)
CommandAnswer reset_config_to_defaults_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
