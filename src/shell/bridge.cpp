#include "shell/bridge.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "commands/command.hpp"
#include "shell/origin.hpp"
#include "util/json_read.hpp"

namespace vantrel::shell {

namespace {

using json = nlohmann::json;

using json_read::member;
using json_read::string_member;

std::string invalid_args_text(std::string_view op, std::string_view why) {
    return "invalid arguments for " + std::string(op) + ": " + std::string(why);
}

// The picker's filters are for a person to choose from; the page sends one filter with one
// extension. GTK appends each pattern to a list (quadratic in the count) on the main thread, so
// a call with a hundred thousand of them held every later bridge call for minutes. These limits
// are far above any real use and keep the picker's set-up instant.
constexpr size_t kMaxDialogFilters = 32;
constexpr size_t kMaxFilterExtensions = 64;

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
        if (filters->size() > kMaxDialogFilters) {
            return std::unexpected("at most " + std::to_string(kMaxDialogFilters) + " filters");
        }
        for (const json& f : *filters) {
            auto name = string_member(f, "name");
            const json* exts = member(f, "extensions");
            if (!name || exts == nullptr || !exts->is_array()) {
                return std::unexpected("a filter needs a name and a list of extensions");
            }
            if (exts->size() > kMaxFilterExtensions) {
                return std::unexpected("at most " + std::to_string(kMaxFilterExtensions) +
                                       " extensions in a filter");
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

// One shell operation as the page calls it: its name, its arguments (an object) and the
// reply, with what it acts on. Every handler settles the reply.
struct OperationCall {
    std::string_view op;
    const json& args;
    const ReplyPtr& reply;
    ShellOperations& shell;
    EventHub& events;
    UpdaterOperations* updater;  // null in a build without updates
};

void not_available(std::string_view op, const ReplyPtr& reply) {
    reply->reject("shell operation " + std::string(op) + " is not available");
}

void answer_null(const OperationCall& call) {
    call.reply->resolve("null");
}

void open_dialog(const OperationCall& call) {
    auto request = read_dialog_request(call.args);
    if (!request) {
        call.reply->reject(invalid_args_text(call.op, request.error()));
        return;
    }
    call.shell.open_dialog(*request, call.reply);
}

void open_url(const OperationCall& call) {
    const auto url = string_member(call.args, "url");
    if (!url) {
        call.reply->reject(invalid_args_text(call.op, "\"url\" must be a string"));
        return;
    }
    if (!context::opener_url_allowed(*url)) {
        call.reply->reject("not allowed to open URL: " + *url);
        return;
    }
    if (auto error = call.shell.open_url(*url)) {
        call.reply->reject(std::move(*error));
        return;
    }
    answer_null(call);
}

// "event.listen" and "event.unlisten".
template <void (EventHub::*change)(const std::string&)>
void subscription(const OperationCall& call) {
    const auto event = string_member(call.args, "event");
    if (!event) {
        call.reply->reject(invalid_args_text(call.op, "\"event\" must be a string"));
        return;
    }
    (call.events.*change)(*event);
    answer_null(call);
}

void exit_process(const OperationCall& call) {
    // An exit status is one byte: anything else would quit with a status nobody asked for.
    const json* code = member(call.args, "code");
    if (code == nullptr || !code->is_number_integer() || code->get<int64_t>() < 0 ||
        code->get<int64_t>() > 255) {
        call.reply->reject(
            invalid_args_text(call.op, "\"code\" must be a whole number from 0 to 255"));
        return;
    }
    // Answered first: the page's promise settles before the process is gone.
    answer_null(call);
    call.shell.exit(static_cast<int>(code->get<int64_t>()));
}

void restart_process(const OperationCall& call) {
    if (auto error = call.shell.restart()) {
        call.reply->reject(std::move(*error));
        return;
    }
    answer_null(call);
}

void check_update(const OperationCall& call) {
    if (call.updater == nullptr) {
        not_available(call.op, call.reply);
        return;
    }
    call.updater->check(call.reply);
}

void install_update(const OperationCall& call) {
    if (call.updater == nullptr) {
        not_available(call.op, call.reply);
        return;
    }
    const json* id = member(call.args, "id");
    if (id == nullptr || !id->is_number_integer() || id->get<int64_t>() < 0) {
        call.reply->reject(invalid_args_text(call.op, "\"id\" must be the id of a found update"));
        return;
    }
    call.updater->download_and_install(id->get<uint64_t>(), call.reply);
}

struct ShellOperationEntry {
    std::string_view name;
    void (*handle)(const OperationCall&);
};

// The shell operations this shell offers, one entry each. The permission table grants more
// (see context/permissions.cpp); those are answered "not available".
constexpr auto kShellOperations = std::to_array<ShellOperationEntry>({
    {"window.minimize",
     [](const OperationCall& c) {
         c.shell.minimize();
         answer_null(c);
     }},
    {"window.is_maximized",
     [](const OperationCall& c) { c.reply->resolve(c.shell.is_maximized() ? "true" : "false"); }},
    {"window.maximize",
     [](const OperationCall& c) {
         c.shell.maximize();
         answer_null(c);
     }},
    {"window.unmaximize",
     [](const OperationCall& c) {
         c.shell.unmaximize();
         answer_null(c);
     }},
    {"window.internal_toggle_maximize",
     [](const OperationCall& c) {
         if (c.shell.is_maximized()) {
             c.shell.unmaximize();
         } else {
             c.shell.maximize();
         }
         answer_null(c);
     }},
    {"window.close",
     [](const OperationCall& c) {
         c.shell.close();
         answer_null(c);
     }},
    {"window.start_dragging",
     [](const OperationCall& c) {
         c.shell.start_dragging();
         answer_null(c);
     }},
    {"clipboard.read_text", [](const OperationCall& c) { c.shell.read_clipboard_text(c.reply); }},
    {"dialog.open", open_dialog},
    {"opener.open_url", open_url},
    {"event.listen", subscription<&EventHub::listen>},
    {"event.unlisten", subscription<&EventHub::unlisten>},
    {"process.exit", exit_process},
    {"process.restart", restart_process},
    {"updater.check", check_update},
    {"updater.download_and_install", install_update},
});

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
    // The arguments are an object (a message without them has none); anything else is refused
    // rather than read as no arguments, so `args: 5` cannot pass for `{}`.
    const json* given = member(message, "args");
    if (given != nullptr && !given->is_object()) {
        reply->reject(invalid_args_text(*op, "\"args\" must be an object"));
        return;
    }
    const json args = given != nullptr ? *given : json::object();
    // An operation may name the window it is aimed at; the table decides for that label. A
    // label that is there must be a name: null is not taken for "this window".
    std::string label = window_label_;
    if (const json* named = member(args, "label"); named != nullptr) {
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
    const auto entry = std::ranges::find(kShellOperations, *op, &ShellOperationEntry::name);
    if (entry == kShellOperations.end()) {
        not_available(*op, reply);
        return;
    }
    entry->handle({*op, args, reply, shell_, events_, updater_});
}

std::vector<std::string_view> offered_shell_operations() {
    std::vector<std::string_view> names;
    for (const ShellOperationEntry& entry : kShellOperations) {
        names.push_back(entry.name);
    }
    return names;
}

}  // namespace vantrel::shell
