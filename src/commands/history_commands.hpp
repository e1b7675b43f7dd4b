#pragma once

#include <nlohmann/json.hpp>

#include "commands/command.hpp"

namespace vantrel {

// "get_history" {} -> [HistoryItem]
CommandAnswer get_history_command(const nlohmann::json& args, CommandContext& ctx);
// "remove_history_item" {"id": string} -> null
CommandAnswer remove_history_item_command(const nlohmann::json& args, CommandContext& ctx);
// "clear_history" {} -> null
CommandAnswer clear_history_command(const nlohmann::json& args, CommandContext& ctx);
// "open_history_file" {"path": string} -> null
CommandAnswer open_history_file_command(const nlohmann::json& args, CommandContext& ctx);
// "show_history_in_folder" {"path": string} -> null
CommandAnswer show_history_in_folder_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
