#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "command_table.hpp"
#include "context/app_context.hpp"
#include "shell/bridge.hpp"
#include "shell/event_hub.hpp"
#include "shell/local_instance.hpp"
#include "shell/updater.hpp"
#include "state.hpp"

namespace vantrel::shell {

// The desktop shell: one application keyed by the context's identifier, the window "main"
// with a web view that shows the embedded page, the page's bridge and the shell operations.
class AppShell : public ShellOperations {
  public:
    // Called on the main thread for the exit request and for the exit itself.
    using ExitHandler = std::function<void()>;

    AppShell(const context::AppContext& context, AppState& state, ExitHandler on_exit);
    ~AppShell() override;
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Builds the shell and runs its event loop; returns the process's exit code. A second
    // start hands over to the running instance here and returns 0. Fatal start-up errors are
    // returned as text.
    std::expected<int, std::string> run(const std::vector<std::string>& args);

    // True once the page asked for a restart; the caller then starts `program_path()` again.
    bool restart_requested() const { return restart_requested_; }
    // The program's file as found at start: after an update it holds the new version.
    const std::filesystem::path& program_path() const { return program_path_; }

    // ShellOperations
    void minimize() override;
    bool is_maximized() override;
    void maximize() override;
    void unmaximize() override;
    void close() override;
    void start_dragging() override;
    void open_dialog(const DialogRequest& request, ReplyPtr reply) override;
    void read_clipboard_text(ReplyPtr reply) override;
    std::optional<std::string> open_url(const std::string& url) override;
    void exit(int code) override;
    std::optional<std::string> restart() override;

  private:
    static int on_command_line(GApplication* app, GApplicationCommandLine* line, gpointer self);
    static void on_shutdown(GApplication* app, gpointer self);
    static void on_window_destroy(GtkWidget* window, gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                    WebKitHitTestResult* hit, gpointer self);
    static void on_view_close(WebKitWebView* view, gpointer self);
    static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog,
                                     gpointer self);
    static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                          gpointer self);
    static void on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_quit_signal(gpointer self);
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static void on_automation_started(WebKitWebContext* web, WebKitAutomationSession* session,
                                      gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session,
                                                    gpointer self);

    void create_main_window();
    void bring_forward();
    // Gives up the single-instance identity before the program replaces itself.
    void release_identity();
    void request_exit(int code);
    // The exit handler, then the removal of an unfinished update download; once.
    void end_work();
    void give_icons_later();
    void deliver_events(const std::string& script, std::function<void()> done);

    const context::AppContext& context_;
    ExitHandler on_exit_;
    std::filesystem::path program_path_;
    EventHub events_;
    Updater updater_;
    CommandTable commands_;
    Bridge bridge_;

    GtkApplication* app_ = nullptr;
    WebKitWebContext* web_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    JSCContext* answers_ = nullptr;  // where the page's answers are made (see ScriptReply)
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<LocalInstance> local_instance_;
    bool automation_ = false;
    bool exit_requested_ = false;
    bool restart_requested_ = false;
    bool work_ended_ = false;
    int exit_code_ = 0;
    gint64 last_page_restart_us_ = G_MININT64 / 2;
};

}  // namespace vantrel::shell
