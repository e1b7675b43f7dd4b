/*
 * Answers the page's Kick discovery command by reading its input text and asking the Kick service,
 * under a fixed time limit, at the base address the context was built with.
 */
#include "commands/kick_commands.hpp"

#include <chrono>

#include "services/kick_service.hpp"
#include "util/json_read.hpp"

namespace vantrel {

namespace {

// Passed to the discovery call as its time limit.
constexpr std::chrono::seconds kRequestTimeout{15};

}  // namespace

CommandAnswer discover_kick_command(const nlohmann::json& args, CommandContext& ctx) {
    const auto input = read_arg(args, "discover_kick", "input", json_read::read_string);
    if (!input) {
        return std::unexpected(input.error());
    }
    const auto response =
        discover_kick_channel(*input, ctx.addresses.kick_base_url, kRequestTimeout);
    if (!response) {
        return std::unexpected(response.error().display());
    }
    return compact_json_text(kick_discovery_to_json(*response));
}

}  // namespace vantrel
