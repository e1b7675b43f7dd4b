/*
 * Binds the two diagnostics commands to their services, ignoring arguments and context, and turns
 * each result into a string or null answer.
 */
#include "commands/diagnostics_commands.hpp"

#include "services/diagnostics_service.hpp"

namespace vantrel {

CommandAnswer get_diagnostic_report_command(const nlohmann::json& /*args*/,
                                            CommandContext& /*ctx*/) {
    return answer_string(generate_diagnostics_report());
}

CommandAnswer open_log_folder_command(const nlohmann::json& /*args*/, CommandContext& /*ctx*/) {
    return answer_null(open_log_folder());
}

}  // namespace vantrel
