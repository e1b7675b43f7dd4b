#include "commands/registry.hpp"

#include <array>

#include "commands/dependency_commands.hpp"
#include "commands/download_commands.hpp"
#include "commands/kick_commands.hpp"
#include "commands/metadata_commands.hpp"

namespace vantrel {

namespace {

// Each command enters here with the issue that builds it.
const auto kCommands = std::to_array<CommandEntry>({
    {"check_dependencies", check_dependencies_command},
    {"install_ytdlp", install_ytdlp_command},
    {"install_ffmpeg", install_ffmpeg_command},
    {"install_deno", install_deno_command},
    {"fetch_metadata", fetch_metadata_command},
    {"start_download", start_download_command},
    {"cancel_download", cancel_download_command},
    {"discover_kick", discover_kick_command},
});

}  // namespace

std::span<const CommandEntry> command_entries() {
    return kCommands;
}

}  // namespace vantrel
