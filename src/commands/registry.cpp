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

// One entry per command: the name the page calls it by and its handler, in the order the page
// declares them. A new command takes:
//  - its handler in its module (commands/*_commands.{hpp,cpp}): the arguments read with
//    `read_arg`, the answer through `answer_*`, its call and answer noted above its declaration;
//  - its line here;
//  - its wrapper in the page's `backendApi` (ui/src/api/backend.ts), its answer's type in
//    ui/src/api/types.ts, and its row in the table of commands in ui/tests/bridge.test.ts;
//  - tests that drive it through the command table (tests/commands/);
//  - an answer in the frame check's recording bridge (ui/scripts/frame-check.mjs) when it is
//    to be anything but null there.
// Nothing more: commands are not checked against the permission table (that holds the shell's
// operations), and docs/bridge.md describes how a command is called, not each command. Which
// events it emits before answering reach the page before the answer: see shell/event_hub.hpp.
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
