#pragma once

#include <nlohmann/json.hpp>

#include "commands/command.hpp"

namespace vantrel {

// "get_diagnostic_report" {} -> string
CommandAnswer get_diagnostic_report_command(const nlohmann::json& args, CommandContext& ctx);
// "open_log_folder" {} -> null
CommandAnswer open_log_folder_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
