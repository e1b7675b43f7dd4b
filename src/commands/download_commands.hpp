#pragma once

#include <nlohmann/json_fwd.hpp>

#include "commands/command.hpp"

namespace vantrel {

// {request: DownloadRequest}: answers null when the download has succeeded, else its error.
CommandAnswer start_download_command(const nlohmann::json& args, CommandContext& ctx);
// {id: text}: answers null once the download has been told to stop.
CommandAnswer cancel_download_command(const nlohmann::json& args, CommandContext& ctx);

}  // namespace vantrel
