#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "error.hpp"
#include "events.hpp"
#include "state.hpp"
#include "util/json_write.hpp"

namespace vantrel {

// Addresses of outside services that the commands call. The program keeps the defaults; a test
// build may point them at loopback servers.
struct ServiceAddresses {
    std::string kick_base_url = "https://kick.com";
};

// What the shell injects into every call.
struct CommandContext {
    AppState& state;
    EventEmitter& events;
    const ServiceAddresses& addresses;
};

// The compact JSON text of the result, or the text the call is rejected with.
using CommandAnswer = std::expected<std::string, std::string>;
using CommandHandler = CommandAnswer (*)(const nlohmann::json& args, CommandContext& ctx);

struct CommandEntry {
    std::string_view name;
    CommandHandler handler;
};

std::string command_not_found_text(std::string_view name);
std::string missing_key_text(std::string_view command, std::string_view key);
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reader_error);

// Reads one argument with `reader` (json -> std::expected<T, std::string reader error>),
// turning an absent key or an unreadable value into the contract's rejection text.
template <class Reader>
auto read_arg(const nlohmann::json& args, std::string_view command, std::string_view key,
              Reader&& reader)
    -> std::expected<typename decltype(reader(args))::value_type, std::string> {
    if (!args.is_object() || !args.contains(key)) {
        return std::unexpected(missing_key_text(command, key));
    }
    auto value = reader(args.at(key));
    if (!value) {
        return std::unexpected(invalid_args_text(command, key, value.error()));
    }
    return std::move(*value);
}

CommandAnswer answer_null(const Result<void>& result);
CommandAnswer answer_string(const Result<std::string>& result);

}  // namespace vantrel
