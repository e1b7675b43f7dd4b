#include "context/permissions.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "context/window_settings.hpp"

namespace vantrel::context {

namespace {

// 109 operations. The file-system and shell-command plug-ins serve native code only and
// are absent on purpose, as are every window setter but the five actions.
constexpr auto kDefaultOperations = std::to_array<std::string_view>({
    // application (8)
    "app.bundle_type",
    "app.identifier",
    "app.name",
    "app.register_listener",
    "app.remove_listener",
    "app.shell_version",
    "app.supports_multiple_windows",
    "app.version",
    // dialogs (3)
    "dialog.message",
    "dialog.open",
    "dialog.save",
    // events (4)
    "event.emit",
    "event.emit_to",
    "event.listen",
    "event.unlisten",
    // images (5)
    "image.from_bytes",
    "image.from_path",
    "image.new",
    "image.rgba",
    "image.size",
    // menus (22)
    "menu.append",
    "menu.create_default",
    "menu.get",
    "menu.insert",
    "menu.is_checked",
    "menu.is_enabled",
    "menu.items",
    "menu.new",
    "menu.popup",
    "menu.prepend",
    "menu.remove",
    "menu.remove_at",
    "menu.set_accelerator",
    "menu.set_as_app_menu",
    "menu.set_as_help_menu_for_nsapp",
    "menu.set_as_window_menu",
    "menu.set_as_windows_menu_for_nsapp",
    "menu.set_checked",
    "menu.set_enabled",
    "menu.set_icon",
    "menu.set_text",
    "menu.text",
    // opener (3)
    "opener.open_path",
    "opener.open_url",
    "opener.reveal_item_in_dir",
    // paths (8)
    "path.basename",
    "path.dirname",
    "path.extname",
    "path.is_absolute",
    "path.join",
    "path.normalize",
    "path.resolve",
    "path.resolve_directory",
    // process (2)
    "process.exit",
    "process.restart",
    // resources (1)
    "resources.close",
    // tray (12)
    "tray.get_by_id",
    "tray.new",
    "tray.remove_by_id",
    "tray.set_icon",
    "tray.set_icon_as_template",
    "tray.set_icon_with_as_template",
    "tray.set_menu",
    "tray.set_show_menu_on_left_click",
    "tray.set_temp_dir_path",
    "tray.set_title",
    "tray.set_tooltip",
    "tray.set_visible",
    // updater (4)
    "updater.check",
    "updater.download",
    "updater.download_and_install",
    "updater.install",
    // web view (4)
    "webview.get_all_webviews",
    "webview.internal_toggle_devtools",
    "webview.webview_position",
    "webview.webview_size",
    // window: 27 queries, the maximise toggle and five actions (33)
    "window.activity_name",
    "window.available_monitors",
    "window.close",
    "window.current_monitor",
    "window.cursor_position",
    "window.get_all_windows",
    "window.inner_position",
    "window.inner_size",
    "window.internal_toggle_maximize",
    "window.is_always_on_top",
    "window.is_closable",
    "window.is_decorated",
    "window.is_enabled",
    "window.is_focused",
    "window.is_fullscreen",
    "window.is_maximizable",
    "window.is_maximized",
    "window.is_minimizable",
    "window.is_minimized",
    "window.is_resizable",
    "window.is_visible",
    "window.maximize",
    "window.minimize",
    "window.monitor_from_point",
    "window.outer_position",
    "window.outer_size",
    "window.primary_monitor",
    "window.scale_factor",
    "window.scene_identifier",
    "window.start_dragging",
    "window.theme",
    "window.title",
    "window.unmaximize",
});

static_assert(kDefaultOperations.size() == 109);
static_assert(std::ranges::is_sorted(kDefaultOperations));

constexpr auto kDefaultCapabilities = std::to_array<Capability>({
    {"default", kMainWindow.label, kDefaultOperations},
});

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool PermissionTable::allows(std::string_view window_label, std::string_view operation) const {
    return std::ranges::any_of(capabilities_, [&](const Capability& cap) {
        return cap.window_label == window_label &&
               std::ranges::binary_search(cap.operations, operation);
    });
}

PermissionTable default_permissions() {
    return PermissionTable(kDefaultCapabilities);
}

bool opener_url_allowed(std::string_view url) {
    constexpr std::array<std::string_view, 4> kScope = {"mailto:", "tel:", "http://", "https://"};
    return std::ranges::any_of(
        kScope, [&](std::string_view p) { return starts_with_ignoring_case(url, p); });
}

std::string refused_operation_text(std::string_view operation) {
    return "shell operation " + std::string(operation) + " is not allowed for this window";
}

}  // namespace vantrel::context
