#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "commands/command.hpp"
#include "services/tool_installer.hpp"

namespace vantrel {

// Reports each installation step to the page as "dep-install-progress" under the name `tool`.
InstallProgress emit_install_progress(EventEmitter& events, std::string tool);

CommandAnswer check_dependencies_command(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer install_ytdlp_command(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer install_ffmpeg_command(const nlohmann::json& args, CommandContext& ctx);
CommandAnswer install_deno_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
