#include "command_table.hpp"

#include <exception>
#include <future>

#include "commands/registry.hpp"

namespace vantrel {

bool CommandTable::dispatch(std::string_view name, nlohmann::json args, Reply reply) {
    CommandHandler handler = nullptr;
    for (const CommandEntry& entry : command_entries()) {
        if (entry.name == name) {
            handler = entry.handler;
            break;
        }
    }
    if (handler == nullptr) {
        return false;
    }
    pool_.submit([this, handler, args = std::move(args), reply = std::move(reply)] {
        CommandContext ctx{state_, events_, addresses_};
        CommandAnswer answer;
        try {
            answer = handler(args, ctx);
        } catch (const std::exception& e) {
            // A handler must not take the call down with it: the page still gets its answer.
            answer = std::unexpected(AppError::internal(e.what()).display());
        }
        reply(std::move(answer));
    });
    return true;
}

CommandAnswer CommandTable::call(std::string_view name, nlohmann::json args) {
    std::promise<CommandAnswer> promise;
    auto answer = promise.get_future();
    if (!dispatch(name, std::move(args),
                  [&promise](CommandAnswer a) { promise.set_value(std::move(a)); })) {
        return std::unexpected(command_not_found_text(name));
    }
    return answer.get();
}

}  // namespace vantrel
