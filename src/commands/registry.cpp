#include "commands/registry.hpp"

#include <array>

#include "commands/config_commands.hpp"
#include "commands/dependency_commands.hpp"
#include "commands/diagnostics_commands.hpp"
#include "commands/download_commands.hpp"
#include "commands/history_commands.hpp"
#include "commands/kick_commands.hpp"
#include "commands/metadata_commands.hpp"

namespace vantrel {

namespace {

// One entry per command: the name the page calls it by and its handler. A new command is one
// line here and one handler in its module.
const auto kCommands = std::to_array<CommandEntry>({
    {"get_config", get_config_command},
    {"update_config", update_config_command},
    {"check_dependencies", check_dependencies_command},
    {"install_ytdlp", install_ytdlp_command},
    {"install_ffmpeg", install_ffmpeg_command},
    {"install_deno", install_deno_command},
    {"fetch_metadata", fetch_metadata_command},
    {"start_download", start_download_command},
    {"cancel_download", cancel_download_command},
    {"discover_kick", discover_kick_command},
    {"get_history", get_history_command},
    {"remove_history_item", remove_history_item_command},
    {"clear_history", clear_history_command},
    {"open_history_file", open_history_file_command},
    {"show_history_in_folder", show_history_in_folder_command},
    {"get_diagnostic_report", get_diagnostic_report_command},
    {"open_log_folder", open_log_folder_command},
    {"reset_config_to_defaults", reset_config_to_defaults_command},
});

}  // namespace

std::span<const CommandEntry> command_entries() {
    return kCommands;
}

}  // namespace vantrel
