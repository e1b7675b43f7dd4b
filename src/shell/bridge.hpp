#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_table.hpp"
#include "context/permissions.hpp"
#include "shell/event_hub.hpp"

namespace vantrel::shell {

// The answer to one message of the page. Either call settles the page's promise; calls after
// the first are ignored. May be called from any thread.
class BridgeReply {
  public:
    virtual ~BridgeReply() = default;
    virtual void resolve(std::string json_text) = 0;
    virtual void reject(std::string text) = 0;
};
using ReplyPtr = std::shared_ptr<BridgeReply>;

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct DialogRequest {
    bool directory = false;
    std::optional<std::string> title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};

// What the page may ask of the shell besides the commands. Main thread only.
class ShellOperations {
  public:
    virtual ~ShellOperations() = default;
    virtual void minimize() = 0;
    virtual bool is_maximized() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void close() = 0;
    virtual void start_dragging() = 0;
    // Answers with the chosen path, or null when the picker is cancelled.
    virtual void open_dialog(const DialogRequest& request, ReplyPtr reply) = 0;
    // Answers with the desktop clipboard's text, whatever text form its owner offers it in, or
    // null when it holds none.
    virtual void read_clipboard_text(ReplyPtr reply) = 0;
    // The URL is within the opener's scope already; the text is the system's error.
    virtual std::optional<std::string> open_url(const std::string& url) = 0;
    virtual void exit(int code) = 0;
    // Quits and starts the program file again; the text says why it cannot be started, in
    // which case nothing happens.
    virtual std::optional<std::string> restart() = 0;
};

// The self-updater's operations. Both answer later, from another thread.
class UpdaterOperations {
  public:
    virtual ~UpdaterOperations() = default;
    // Null when there is no newer release; else the update's id and what the page shows.
    virtual void check(ReplyPtr reply) = 0;
    // Downloads, verifies and installs the update the check named `update_id`.
    virtual void download_and_install(uint64_t update_id, ReplyPtr reply) = 0;
};

// Routes the page's messages: commands to the command table, shell operations (checked
// against the permission table) to the shell, and the event subscriptions to the hub.
class Bridge {
  public:
    // Without `updater` its operations are not available.
    Bridge(context::PermissionTable permissions, std::string window_label, CommandTable& commands,
           EventHub& events, ShellOperations& shell, UpdaterOperations* updater = nullptr)
        : permissions_(permissions),
          window_label_(std::move(window_label)),
          commands_(commands),
          events_(events),
          shell_(shell),
          updater_(updater) {}

    // Main thread. `sender_uri` is the address of the document that sent the message; only
    // the application's own origin is served.
    void handle(const nlohmann::json& message, std::string_view sender_uri, const ReplyPtr& reply);

  private:
    void invoke(const nlohmann::json& message, const ReplyPtr& reply);
    void shell_operation(const nlohmann::json& message, const ReplyPtr& reply);

    context::PermissionTable permissions_;
    std::string window_label_;
    CommandTable& commands_;
    EventHub& events_;
    ShellOperations& shell_;
    UpdaterOperations* updater_;
};

// The shell operations this shell offers (its table in bridge.cpp). Each must be granted by
// the permission table too, or the page could never reach it.
std::vector<std::string_view> offered_shell_operations();

inline constexpr std::string_view kForeignSenderText =
    "bridge messages are accepted only from the application's own page";
inline constexpr std::string_view kInvalidMessageText = "invalid bridge message";

}  // namespace vantrel::shell
