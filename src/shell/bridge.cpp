#include "shell/bridge.hpp"

#include <algorithm>
#include <cstdint>

#include "commands/command.hpp"
#include "shell/origin.hpp"
#include "util/json_read.hpp"

namespace vantrel::shell {

namespace {

using json = nlohmann::json;

using json_read::member;

std::optional<std::string> string_member(const json& object, std::string_view key) {
    const json* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::string invalid_args_text(std::string_view op, std::string_view why) {
    return "invalid arguments for " + std::string(op) + ": " + std::string(why);
}

std::expected<DialogRequest, std::string> read_dialog_request(const json& args) {
    DialogRequest request;
    if (const json* dir = member(args, "directory"); dir != nullptr && !dir->is_null()) {
        if (!dir->is_boolean()) {
            return std::unexpected("\"directory\" must be a boolean");
        }
        request.directory = dir->get<bool>();
    }
    for (auto [key, target] :
         {std::pair{"title", &request.title}, std::pair{"default_path", &request.default_path}}) {
        const json* value = member(args, key);
        if (value == nullptr || value->is_null()) {
            continue;
        }
        if (!value->is_string()) {
            return std::unexpected("\"" + std::string(key) + "\" must be a string");
        }
        *target = value->get<std::string>();
    }
    if (const json* filters = member(args, "filters"); filters != nullptr && !filters->is_null()) {
        if (!filters->is_array()) {
            return std::unexpected("\"filters\" must be a list");
        }
        for (const json& f : *filters) {
            auto name = string_member(f, "name");
            const json* exts = member(f, "extensions");
            if (!name || exts == nullptr || !exts->is_array()) {
                return std::unexpected("a filter needs a name and a list of extensions");
            }
            FileFilter filter{*name, {}};
            for (const json& e : *exts) {
                if (!e.is_string()) {
                    return std::unexpected("extensions must be strings");
                }
                filter.extensions.push_back(e.get<std::string>());
            }
            request.filters.push_back(std::move(filter));
        }
    }
    return request;
}

}  // namespace

void Bridge::handle(const json& message, std::string_view sender_uri, const ReplyPtr& reply) {
    if (!is_app_uri(sender_uri)) {
        reply->reject(std::string(kForeignSenderText));
        return;
    }
    const auto kind = string_member(message, "kind");
    if (kind == "invoke") {
        invoke(message, reply);
    } else if (kind == "shell") {
        shell_operation(message, reply);
    } else if (kind == "ready") {
        events_.set_ready();
        reply->resolve("null");
    } else {
        reply->reject(std::string(kInvalidMessageText));
    }
}

void Bridge::invoke(const json& message, const ReplyPtr& reply) {
    const auto name = string_member(message, "cmd");
    if (!name) {
        reply->reject(std::string(kInvalidMessageText));
        return;
    }
    const json* args = member(message, "args");
    json call_args = args != nullptr && !args->is_null() ? *args : json::object();
    // The answer waits for the events the page must see before it (the row that ends a
    // download and "download-complete" come before the answer of "start_download").
    const bool known =
        commands_.dispatch(*name, std::move(call_args), [this, reply](CommandAnswer a) {
            events_.after_emitted([reply, a = std::move(a)]() mutable {
                if (a) {
                    reply->resolve(std::move(*a));
                } else {
                    reply->reject(std::move(a.error()));
                }
            });
        });
    if (!known) {
        reply->reject(command_not_found_text(*name));
    }
}

void Bridge::shell_operation(const json& message, const ReplyPtr& reply) {
    const auto op = string_member(message, "op");
    if (!op) {
        reply->reject(std::string(kInvalidMessageText));
        return;
    }
    const json* given = member(message, "args");
    const json args = given != nullptr && given->is_object() ? *given : json::object();
    // An operation may name the window it is aimed at; the table decides for that label.
    std::string label = window_label_;
    if (const json* named = member(args, "label"); named != nullptr && !named->is_null()) {
        if (!named->is_string()) {
            reply->reject(invalid_args_text(*op, "\"label\" must be a string"));
            return;
        }
        label = named->get<std::string>();
    }
    if (!permissions_.allows(label, *op)) {
        reply->reject(context::refused_operation_text(*op));
        return;
    }

    if (*op == "window.minimize") {
        shell_.minimize();
    } else if (*op == "window.is_maximized") {
        reply->resolve(shell_.is_maximized() ? "true" : "false");
        return;
    } else if (*op == "window.maximize") {
        shell_.maximize();
    } else if (*op == "window.unmaximize") {
        shell_.unmaximize();
    } else if (*op == "window.internal_toggle_maximize") {
        shell_.is_maximized() ? shell_.unmaximize() : shell_.maximize();
    } else if (*op == "window.close") {
        shell_.close();
    } else if (*op == "window.start_dragging") {
        shell_.start_dragging();
    } else if (*op == "dialog.open") {
        auto request = read_dialog_request(args);
        if (!request) {
            reply->reject(invalid_args_text(*op, request.error()));
            return;
        }
        shell_.open_dialog(*request, reply);
        return;
    } else if (*op == "opener.open_url") {
        const auto url = string_member(args, "url");
        if (!url) {
            reply->reject(invalid_args_text(*op, "\"url\" must be a string"));
            return;
        }
        if (!context::opener_url_allowed(*url)) {
            reply->reject("not allowed to open URL: " + *url);
            return;
        }
        if (auto error = shell_.open_url(*url)) {
            reply->reject(std::move(*error));
            return;
        }
    } else if (*op == "event.listen" || *op == "event.unlisten") {
        const auto event = string_member(args, "event");
        if (!event) {
            reply->reject(invalid_args_text(*op, "\"event\" must be a string"));
            return;
        }
        *op == "event.listen" ? events_.listen(*event) : events_.unlisten(*event);
    } else if (*op == "process.exit") {
        const json* code = member(args, "code");
        reply->resolve("null");
        const int64_t value =
            code != nullptr && code->is_number_integer() ? code->get<int64_t>() : 0;
        shell_.exit(static_cast<int>(std::clamp<int64_t>(value, 0, 255)));
        return;
    } else if (*op == "process.restart") {
        if (auto error = shell_.restart()) {
            reply->reject(std::move(*error));
            return;
        }
        reply->resolve("null");
        return;
    } else if (*op == "updater.check" && updater_ != nullptr) {
        updater_->check(reply);
        return;
    } else if (*op == "updater.download_and_install" && updater_ != nullptr) {
        const json* id = member(args, "id");
        if (id == nullptr || !id->is_number_integer() || id->get<int64_t>() < 0) {
            reply->reject(invalid_args_text(*op, "\"id\" must be the id of a found update"));
            return;
        }
        updater_->download_and_install(id->get<uint64_t>(), reply);
        return;
    } else {
        reply->reject("shell operation " + *op + " is not available");
        return;
    }
    reply->resolve("null");
}

}  // namespace vantrel::shell
