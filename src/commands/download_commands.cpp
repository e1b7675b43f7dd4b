/*
 * Handles the page's download commands by reading the request or id from the arguments, then
 * handing it to the downloader service together with the shared table of active processes.
 */
#include "commands/download_commands.hpp"

#include <nlohmann/json.hpp>

#include "models/download.hpp"
#include "services/download_target.hpp"
#include "services/downloader_service.hpp"
#include "util/json_read.hpp"

namespace vantrel {

CommandAnswer start_download_command(const nlohmann::json& args, CommandContext& ctx) {
    // read_arg names the command and the field, so a missing or malformed request is refused with
    // its own error before any configuration is read.
    auto request = read_arg(args, "start_download", "request", download_request_from_json);
    if (!request) {
        return std::unexpected(request.error());
    }
    // A snapshot taken by value, so the claimed target and the download itself see the same
    // settings.
    const AppConfig config = ctx.state.config.read();
    // Held until the download has ended, so no second writer of its file starts meanwhile.
    auto claim =
        claim_download_target(ctx.state.active_processes, download_target(*request, config));
    if (!claim) {
        return answer_null(fail(claim.error()));
    }
    return answer_null(execute_download(ctx.events, *request, config, ctx.state.active_processes));
}

CommandAnswer cancel_download_command(const nlohmann::json& args, CommandContext& ctx) {
    auto id = read_arg(args, "cancel_download", "id", json_read::read_string);
    if (!id) {
        return std::unexpected(id.error());
    }
    return answer_null(cancel_download(*ctx.state.active_processes, *id));
}

}  // namespace vantrel
