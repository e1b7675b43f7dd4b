/*
 * Answers fetch_metadata by probing the given address with the current configuration under
 * kMetadataTimeLimit, and answers either the metadata as JSON text or the error's display text.
 */
#include "commands/metadata_commands.hpp"

#include <nlohmann/json.hpp>

#include "services/metadata_service.hpp"
#include "util/json_read.hpp"

namespace vantrel {

CommandAnswer fetch_metadata_command(const nlohmann::json& args, CommandContext& ctx) {
    auto url = read_arg(args, "fetch_metadata", "url", json_read::read_string);
    if (!url) {
        return std::unexpected(url.error());
    }
    // A snapshot of the shared configuration, taken by value.
    const AppConfig config = ctx.state.config.read();
    auto metadata = fetch_metadata(*url, config, kMetadataTimeLimit);
    if (!metadata) {
        return std::unexpected(metadata.error().display());
    }
    return media_metadata_json_text(*metadata);
}

}  // namespace vantrel
