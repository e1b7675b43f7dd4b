#pragma once

#include <nlohmann/json_fwd.hpp>

#include "commands/command.hpp"

namespace vantrel {

// {url: text}: the MediaMetadata of the address, probed with yt-dlp under a 30-second limit.
CommandAnswer fetch_metadata_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
