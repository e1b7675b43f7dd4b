#include "commands/config_commands.hpp"

#include "services/config_service.hpp"

namespace vantrel {

CommandAnswer get_config_command(const nlohmann::json& /*args*/, CommandContext& ctx) {
    return config_compact_json_text(ctx.state.config.read());
}

CommandAnswer update_config_command(const nlohmann::json& args, CommandContext& ctx) {
    auto config = read_arg(args, "update_config", "newConfig", config_from_json);
    if (!config) {
        return std::unexpected(config.error());
    }
    return answer_null(ctx.state.config.save_and_replace(std::move(*config), save_config));
}

CommandAnswer reset_config_to_defaults_command(const nlohmann::json& /*args*/,
                                               CommandContext& ctx) {
    const AppConfig defaults = AppConfig::defaults();
    if (auto saved = ctx.state.config.save_and_replace(defaults, save_config); !saved) {
        return std::unexpected(saved.error().display());
    }
    return config_compact_json_text(defaults);
}

}  // namespace vantrel
