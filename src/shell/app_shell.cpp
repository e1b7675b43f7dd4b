#include "shell/app_shell.hpp"

#include <csignal>
#include <thread>

#include <glib-unix.h>

#include "commands/command.hpp"
#include "context/identity.hpp"
#include "platform/file_system.hpp"
#include "platform/own_executable.hpp"
#include "services/tool_installer.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/drag_script.hpp"
#include "shell/main_thread.hpp"
#include "shell/origin.hpp"
#include "shell/resize_border.hpp"
#include "shell/script_dialog.hpp"
#include "shell/script_reply.hpp"
#include "shell/webkit_workarounds.hpp"
#include "update/self_update.hpp"

namespace vantrel::shell {

namespace {

constexpr const char* kHandlerName = "vantrel";
constexpr gint64 kPageRestartPauseUs = 10'000'000;

std::string start_uri(const context::WindowSettings& window) {
    return std::string(kAppOrigin) + "/" + std::string(window.page);
}

// The page's own background: the window and the view show it until the page has painted, so
// the first frame a user sees is never the toolkit's light grey.
constexpr GdkRGBA kPageBackground = {0x11 / 255.0, 0x15 / 255.0, 0x19 / 255.0, 1.0};
constexpr const char* kWindowCss = "window { background-color: #111519; }";

// The window manager gets the icon in the sizes it draws: one large picture alone exceeds
// what an X property may hold and is dropped without a word.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 96, 128};

GdkPixbuf* load_icon(const context::AssetTable& assets) {
    // The large logo (512 x 512); the title bar's small one would blur at 128.
    const context::EmbeddedAsset* logo = assets.find("/logo.png");
    if (logo == nullptr) {
        return nullptr;
    }
    auto bytes = context::brotli_decompress(logo->compressed, logo->size);
    if (!bytes) {
        return nullptr;
    }
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new();
    const bool written = gdk_pixbuf_loader_write(
        loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr);
    // Closed either way: a loader left open warns when it is finalised.
    if (!gdk_pixbuf_loader_close(loader, nullptr) || !written) {
        return nullptr;
    }
    GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader);
    return icon != nullptr ? GDK_PIXBUF(g_object_ref(icon)) : nullptr;
}

std::filesystem::path find_program_path() {
    auto path = platform::own_executable_path();
    return path ? *path : std::filesystem::path("/proc/self/exe");
}

update::UpdaterOptions updater_options(const context::AppContext& context,
                                       const std::filesystem::path& program) {
    update::UpdaterOptions options;
    const context::UpdaterSettings& settings = context.updater;
    options.endpoint = settings.endpoint;
    options.pubkey = settings.pubkey;
    options.allow_loopback_http = settings.allow_loopback_http;
    options.current = context.version;
    options.program = program;
    return options;
}

}  // namespace

AppShell::AppShell(const context::AppContext& context, AppState& state, ExitHandler on_exit)
    : context_(context),
      on_exit_(std::move(on_exit)),
      program_path_(find_program_path()),
      events_([this](const std::string& script, std::function<void()> done) {
          deliver_events(script, std::move(done));
      }),
      updater_(updater_options(context, program_path_), events_),
      commands_(state, events_, context.services),
      bridge_(context.permissions, std::string(context.main_window.label), commands_, events_,
              *this, &updater_) {}

AppShell::~AppShell() {
    local_instance_.reset();
    g_clear_object(&app_);
    g_clear_object(&content_);
    g_clear_object(&answers_);
    g_clear_object(&web_);
}

std::expected<int, std::string> AppShell::run(const std::vector<std::string>& args) {
    g_set_prgname(std::string(context::kPackageName).c_str());
    g_set_application_name(std::string(context::kProductName).c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
        return std::unexpected("ekran açılamadı");
    }
    const std::string id(context::kIdentifier);
    app_ = gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(app_, "command-line", G_CALLBACK(&AppShell::on_command_line), this);
    g_signal_connect(app_, "shutdown", G_CALLBACK(&AppShell::on_shutdown), this);

    g_autoptr(GError) error = nullptr;
    if (!g_application_register(G_APPLICATION(app_), nullptr, &error)) {
        return std::unexpected(std::string(error->message));
    }
    const bool remote = g_application_get_is_remote(G_APPLICATION(app_));
    // Workaround: a single-instance guard of our own beside the bus's.
    // What: every instance that the bus did not hand over takes a lock and a socket in the
    // runtime folder (LocalInstance) as a second guard, bus or no bus.
    // Why: without a session bus GApplication registers anyway, as the primary instance, and
    // says nothing: every start would open a window of its own. Taken only then, a start
    // without a bus beside one with a bus (or the other way round) would find neither guard
    // held and run as a second instance on the same data folder.
    // Delete when: GApplication refuses to register, or says so, when it cannot be unique; the
    // window tests WithoutASessionBusALocalGuardHandsOver and
    // StartsWithAndWithoutABusFindEachOther show it.
    if (!remote) {
        const auto role = LocalInstance::acquire(
            g_get_user_runtime_dir(), id, args,
            [this](std::vector<std::string>, std::string) { bring_forward(); }, local_instance_);
        if (role == LocalInstance::Role::HandedOver) {
            return 0;
        }
        // Only the running instance gets here: a later start must not touch the download of
        // an update this one is making.
        update::remove_leftover_update_files(program_path_);
        remove_tool_install_leftovers();
        g_unix_signal_add(SIGTERM, &AppShell::on_quit_signal, this);
        g_unix_signal_add(SIGINT, &AppShell::on_quit_signal, this);
        g_unix_signal_add(SIGHUP, &AppShell::on_quit_signal, this);
    }

    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const int status =
        g_application_run(G_APPLICATION(app_), static_cast<int>(args.size()), argv.data());
    return exit_requested_ ? exit_code_ : status;
}

int AppShell::on_command_line(GApplication*, GApplicationCommandLine* line, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    // A later start's arguments and working folder are ignored: it only brings us forward.
    if (g_application_command_line_get_is_remote(line) || self->window_ != nullptr) {
        self->bring_forward();
    } else if (!self->exit_requested_) {
        self->create_main_window();
    }
    return 0;
}

void AppShell::create_main_window() {
    const context::WindowSettings& settings = context_.main_window;
    automation_ = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;

    // Nothing of the page outlives the run: no cookies, storage or caches on disk.
    web_ = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(web_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_asset_scheme(web_, context_.assets);
    if (automation_) {
        webkit_web_context_set_automation_allowed(web_, TRUE);
        g_signal_connect(web_, "automation-started", G_CALLBACK(&AppShell::on_automation_started),
                         this);
    }

    content_ = webkit_user_content_manager_new();
    answers_ = jsc_context_new();
    g_signal_connect(content_, "script-message-with-reply-received::vantrel",
                     G_CALLBACK(&AppShell::on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName,
                                                                           nullptr);
    g_autoptr(WebKitUserScript) drag =
        webkit_user_script_new(kDragScript.data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, drag);
    const std::string updater_script = updater_page_script(updater_.folder_address());
    g_autoptr(WebKitUserScript) updater =
        webkit_user_script_new(updater_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, updater);

    g_autoptr(WebKitSettings) web_settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(web_settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(web_settings, automation_);
    turn_off_hardware_acceleration(web_settings);

    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_, "user-content-manager", content_, "settings",
        web_settings, "is-controlled-by-automation", automation_ ? TRUE : FALSE, nullptr));
    webkit_web_view_set_background_color(view_, &kPageBackground);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&AppShell::on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&AppShell::on_load_changed), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(&AppShell::on_context_menu), this);
    g_signal_connect(view_, "close", G_CALLBACK(&AppShell::on_view_close), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&AppShell::on_script_dialog), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(&AppShell::on_permission_request),
                     this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&AppShell::on_web_process_terminated), this);

    window_ = GTK_WINDOW(gtk_application_window_new(app_));
    gtk_window_set_title(window_, std::string(settings.title).c_str());
    gtk_window_set_default_size(window_, settings.width, settings.height);
    GdkGeometry hints{};
    hints.min_width = settings.min_width;
    hints.min_height = settings.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (settings.centered) {
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_decorated(window_, settings.decorated ? TRUE : FALSE);
    gtk_window_set_resizable(window_, settings.resizable ? TRUE : FALSE);
    g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kWindowCss, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    give_icons_later();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    enable_resize_border(GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(&AppShell::on_window_destroy), this);

    webkit_web_view_load_uri(view_, start_uri(settings).c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
}

void AppShell::give_icons_later() {
    // Decoding and scaling the large picture takes tens of milliseconds: not before the first
    // frame, and not on the main loop.
    std::thread([this, assets = &context_.assets] {
        g_autoptr(GdkPixbuf) icon = load_icon(*assets);
        if (icon == nullptr) {
            return;
        }
        GList* icons = nullptr;  // handed to the main loop, which frees it
        for (int size : kIconSizes) {
            icons =
                g_list_append(icons, gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_HYPER));
        }
        run_on_main([this, icons] {
            if (window_ != nullptr) {
                gtk_window_set_icon_list(window_, icons);
            }
            gtk_window_set_default_icon_list(icons);
            g_list_free_full(icons, g_object_unref);
        });
    }).detach();
}

// Workaround: the bus name given up by hand before a restart.
// What: releases the application's bus name (and the local guard) before the program starts
// itself again in the same process.
// Why: the bus notices the name's owner gone only once the old connection closes, which the
// new image's start can outrun: it would find the name taken and hand over to nobody.
// Delete when: the restart starts a new process and lets the old one end first.
void AppShell::release_identity() {
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_))) {
        const std::string id(context::kIdentifier);
        // The answer says only whether the name was ours; it is dropped unread.
        g_autoptr(GVariant) answer = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "ReleaseName", g_variant_new("(s)", id.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, nullptr);
    }
    local_instance_.reset();
}

void AppShell::bring_forward() {
    if (window_ == nullptr) {
        return;
    }
    gtk_window_deiconify(window_);
    gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_present(window_);
}

void AppShell::request_exit(int code) {
    if (exit_requested_) {
        return;
    }
    exit_requested_ = true;
    exit_code_ = code;
    end_work();
}

void AppShell::end_work() {
    // The exit request and the application's shutdown both get here: one sweep serves both.
    if (work_ended_) {
        return;
    }
    work_ended_ = true;
    on_exit_();
    // The process ends without unwinding, so an update download under way would leave its
    // temporary file (up to the size limit) beside the program.
    update::remove_leftover_update_files(program_path_);
}

void AppShell::on_shutdown(GApplication*, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    self->exit_requested_ = true;
    self->end_work();
    // Still registered here; once the main loop has returned the application has let go of its
    // bus connection.
    if (self->restart_requested_) {
        self->release_identity();
    }
}

void AppShell::on_window_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
    // The last window is gone: the application ends.
    // Workaround: quit at once rather than let the application end by itself.
    // What: quits the application from here.
    // Why: ending by itself, GApplication turns the main loop a few more times after
    // "shutdown", and in those WebKit ran leftover work of the closed page (a driver's
    // screenshot still pending) and could crash the process on its way out.
    // Delete when: WebKit drops a closed view's pending work safely; the window test
    // ClosingWithWorkInFlightExitsWithZero shows it.
    self->request_exit(self->exit_code_);
    g_application_quit(G_APPLICATION(self->app_));
}

gboolean AppShell::on_quit_signal(gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    self->request_exit(0);
    g_application_quit(G_APPLICATION(self->app_));
    return G_SOURCE_CONTINUE;
}

gboolean AppShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* self = static_cast<AppShell*>(data);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = uri != nullptr ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(target)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The view never leaves the application's own origin and opens no windows; a link the
    // user followed goes to the system's opener when its scheme is in the opener's scope.
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_is_user_gesture(action) && context::opener_url_allowed(target)) {
        (void)self->open_url(target);
    }
    return TRUE;
}

void AppShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        static_cast<AppShell*>(data)->events_.reset_page();
    }
}

gboolean AppShell::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                   WebKitHitTestResult* hit, gpointer) {
    // Keep the menu where it serves the user (cut, copy, paste); drop back and reload.
    const bool useful = webkit_hit_test_result_context_is_editable(hit) ||
                        webkit_hit_test_result_context_is_selection(hit);
    return useful ? FALSE : TRUE;
}

void AppShell::on_web_process_terminated(WebKitWebView* view,
                                         WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    const gint64 now = g_get_monotonic_time();
    // A crashed page would leave an empty window: start it afresh, unless it keeps crashing.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ||
        now - self->last_page_restart_us_ < kPageRestartPauseUs) {
        return;
    }
    self->last_page_restart_us_ = now;
    webkit_web_view_reload(view);
}

gboolean AppShell::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                         gpointer) {
    // The page reads and writes the clipboard (pasting an address, copying a report); every
    // other permission (location, camera, notifications, ...) stays refused.
    const char* uri = webkit_web_view_get_uri(view);
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && uri != nullptr && is_app_uri(uri)) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

gboolean AppShell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    return show_script_dialog(static_cast<AppShell*>(data)->window_, dialog);
}

void AppShell::on_view_close(WebKitWebView*, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    self->close();
}

gboolean AppShell::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                     WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<AppShell*>(data);
    auto answer = std::make_shared<ScriptReply>(reply, self->answers_);
    g_autofree gchar* text = jsc_value_to_json(value, 0);
    const auto message = nlohmann::json::parse(text != nullptr ? text : "", nullptr, false);
    if (message.is_discarded()) {
        answer->reject(std::string(kInvalidMessageText));
        return TRUE;
    }
    const char* sender = self->view_ != nullptr ? webkit_web_view_get_uri(self->view_) : nullptr;
    self->bridge_.handle(message, sender != nullptr ? sender : "", answer);
    return TRUE;
}

void AppShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer data) {
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(context::kPackageName).c_str());
    auto version = static_cast<AppShell*>(data)->context_.version;
    webkit_application_info_set_version(info, version.major, version.minor, version.patch);
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&AppShell::on_automation_create_view),
                     data);
}

WebKitWebView* AppShell::on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    // The driver takes over the one window the application has.
    return static_cast<AppShell*>(data)->view_;
}

void AppShell::deliver_events(const std::string& script, std::function<void()> done) {
    if (view_ == nullptr) {
        done();
        return;
    }
    // The hub hands over the next batch only once the page has run this one.
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void()>> finished(
                static_cast<std::function<void()>*>(data));
            // The value and the error are of no use: the page has run the batch or never will.
            g_autoptr(GError) error = nullptr;
            g_autoptr(JSCValue) value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            (*finished)();
        },
        new std::function<void()>(std::move(done)));
}

void AppShell::minimize() {
    if (window_ != nullptr) {
        gtk_window_iconify(window_);
    }
}

bool AppShell::is_maximized() {
    return window_ != nullptr && gtk_window_is_maximized(window_);
}

void AppShell::maximize() {
    if (window_ != nullptr) {
        gtk_window_maximize(window_);
    }
}

void AppShell::unmaximize() {
    if (window_ != nullptr) {
        gtk_window_unmaximize(window_);
    }
}

void AppShell::close() {
    if (window_ != nullptr) {
        gtk_window_close(window_);
    }
}

void AppShell::start_dragging() {
    if (window_ == nullptr || view_ == nullptr) {
        return;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkWindow* view_window = gtk_widget_get_window(GTK_WIDGET(view_));
    if (pointer == nullptr || view_window == nullptr) {
        return;
    }
    int root_x = 0;
    int root_y = 0;
    gdk_device_get_position(pointer, nullptr, &root_x, &root_y);
    double x = 0;
    double y = 0;
    GdkModifierType buttons{};
    gdk_window_get_device_position_double(view_window, pointer, &x, &y, &buttons);
    if ((buttons & GDK_BUTTON1_MASK) == 0) {
        return;  // released before the message arrived: nothing to move
    }
    gtk_window_begin_move_drag(window_, 1, root_x, root_y, GDK_CURRENT_TIME);
    send_release_after_move(GTK_WIDGET(view_), view_window, pointer, x, y, root_x, root_y);
}

void AppShell::open_dialog(const DialogRequest& request, ReplyPtr reply) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        request.title ? request.title->c_str() : nullptr, window_,
        request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        nullptr, nullptr);
    auto* chooser_widget = GTK_FILE_CHOOSER(chooser);
    if (request.default_path) {
        if (request.directory || g_file_test(request.default_path->c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser_widget, request.default_path->c_str());
        } else {
            gtk_file_chooser_set_filename(chooser_widget, request.default_path->c_str());
        }
    }
    for (const FileFilter& f : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, f.name.c_str());
        for (const std::string& ext : f.extensions) {
            gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
        }
        gtk_file_chooser_add_filter(chooser_widget, filter);
    }
    auto* pending = new ReplyPtr(std::move(reply));
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            auto& answer = *static_cast<ReplyPtr*>(data);
            g_autofree gchar* path = response == GTK_RESPONSE_ACCEPT
                                         ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                                         : nullptr;
            answer->resolve(path != nullptr ? compact_json_text(nlohmann::ordered_json(path))
                                            : "null");
            g_object_unref(dialog);  // the reference the dialog was created with
        }),
        pending, [](gpointer data, GClosure*) { delete static_cast<ReplyPtr*>(data); },
        GConnectFlags{});
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Workaround: the clipboard read through GTK ("clipboard.read_text").
// What: reads the clipboard's text with GTK, which asks the owner for each text target it knows
// (UTF8_STRING, STRING, TEXT, text/plain...) and converts the answer to UTF-8.
// Why: the web view's own read asks for fewer, and comes back empty when the owner is xclip, a
// terminal or another toolkit; the page asks the shell when its own read is empty or fails.
// Delete when: WebKit's `navigator.clipboard.readText()` reads what such owners offer; then
// the page stops asking, and the operation answers "not available" like the other granted ones.
void AppShell::read_clipboard_text(ReplyPtr reply) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_text(
        clipboard,
        +[](GtkClipboard*, const gchar* text, gpointer data) {
            std::unique_ptr<ReplyPtr> answer(static_cast<ReplyPtr*>(data));
            (*answer)->resolve(text != nullptr ? compact_json_text(nlohmann::ordered_json(text))
                                               : "null");
        },
        new ReplyPtr(std::move(reply)));
}

std::optional<std::string> AppShell::open_url(const std::string& url) {
    g_autoptr(GError) error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        return error != nullptr ? std::string(error->message) : "cannot open " + url;
    }
    return std::nullopt;
}

void AppShell::exit(int code) {
    request_exit(code);
    g_application_quit(G_APPLICATION(app_));
}

std::optional<std::string> AppShell::restart() {
    // Quitting first and failing to start afterwards would leave the user with nothing.
    if (const std::error_code refused = platform::check_runnable(program_path_)) {
        return "Uygulama yeniden başlatılamıyor: " + program_path_.string() + ": " +
               refused.message();
    }
    restart_requested_ = true;
    exit(0);
    return std::nullopt;
}

}  // namespace vantrel::shell
