#include "commands/command.hpp"

#include <fmt/format.h>

namespace vantrel {

std::string command_not_found_text(std::string_view name) {
    return fmt::format("Command {} not found", name);
}

std::string missing_key_text(std::string_view command, std::string_view key) {
    return fmt::format("command {} missing required key {}", command, key);
}

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reader_error) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reader_error);
}

CommandAnswer answer_null(const Result<void>& result) {
    if (!result) {
        return std::unexpected(result.error().display());
    }
    return "null";
}

CommandAnswer answer_string(const Result<std::string>& result) {
    if (!result) {
        return std::unexpected(result.error().display());
    }
    return compact_json_text(*result);
}

}  // namespace vantrel
