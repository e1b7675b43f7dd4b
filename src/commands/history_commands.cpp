/*
 * Handles the page's history commands: it lists, removes and clears entries through the history
 * service, and opens an entry's file or its folder through the system service. Commands that take
 * an argument read it with read_arg first and answer its error unchanged. Service failures become
 * null answers, except for the list, which answers the error's display text.
 */
#include "commands/history_commands.hpp"

#include "services/history_service.hpp"
#include "services/system_service.hpp"
#include "util/json_read.hpp"

namespace vantrel {

CommandAnswer get_history_command(const nlohmann::json& /*args*/, CommandContext& /*ctx*/) {
    auto items = load_history();
    if (!items) {
        return std::unexpected(items.error().display());
    }
    // The loaded items are answered as compact JSON text rather than as a JSON value.
    return history_compact_json_text(*items);
}

CommandAnswer remove_history_item_command(const nlohmann::json& args, CommandContext& /*ctx*/) {
    auto id = read_arg(args, "remove_history_item", "id", json_read::read_string);
    if (!id) {
        return std::unexpected(id.error());
    }
    return answer_null(remove_history_item(*id));
}

CommandAnswer clear_history_command(const nlohmann::json& /*args*/, CommandContext& /*ctx*/) {
    return answer_null(clear_history());
}

CommandAnswer open_history_file_command(const nlohmann::json& args, CommandContext& /*ctx*/) {
    auto path = read_arg(args, "open_history_file", "path", json_read::read_string);
    if (!path) {
        return std::unexpected(path.error());
    }
    return answer_null(open_file(*path));
}

CommandAnswer show_history_in_folder_command(const nlohmann::json& args, CommandContext& /*ctx*/) {
    auto path = read_arg(args, "show_history_in_folder", "path", json_read::read_string);
    if (!path) {
        return std::unexpected(path.error());
    }
    return answer_null(show_in_folder(*path));
}

}  // namespace vantrel
