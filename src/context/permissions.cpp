// The permission table: which shell operations the page of a window may call.
//
// It lists 110 operations, far more than the shell offers (about fifteen, see the table in
// shell/bridge.cpp), on purpose: it is the grant the application declares for its page, kept
// apart from what this shell happens to implement. The page and docs/bridge.md rely on the
// difference between the two refusals: an operation outside the grant (file system, shell
// commands, window setters, another window) is "not allowed", one inside it that this shell
// does not implement (tray, menus, paths, ...) is "not available". A shell that implements
// one of them later changes only its own table, not what the page is allowed.
#include "context/permissions.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "context/window_settings.hpp"
#include "util/ascii_case.hpp"
#include "util/hidden_characters.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace vantrel::context {

namespace {

// 110 operations. The file-system and shell-command plug-ins serve native code only and
// are absent on purpose, as are every window setter but the five actions. Reading the
// clipboard's text is granted because the web view's own read sees only what GTK programs
// offer: pasting a link copied from a terminal or another toolkit needs the shell's read.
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
    // clipboard (1)
    "clipboard.read_text",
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

static_assert(kDefaultOperations.size() == 110);
static_assert(std::ranges::is_sorted(kDefaultOperations));

constexpr auto kDefaultCapabilities = std::to_array<Capability>({
    {"default", kMainWindow.label, kDefaultOperations},
});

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

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters that do not show as themselves where an address is displayed: C1 controls,
// Unicode white space (line and paragraph separators among it), format characters (zero-width
// spaces and joiners, the soft hyphen, tag characters, and the bidirectional controls, which
// reorder what follows them: "https://x/\u202Egnp.exe" shows as ending in "exe.png") and the
// Hangul fillers, which are drawn as blank space.
bool is_hidden_or_reordering(char32_t c) {
    const bool c1 = c >= 0x80 && c <= 0x9F;
    return c1 || is_unicode_space(c) || is_format_character(c) || is_hangul_filler(c);
}

// Characters of an address (RFC 3986, plus non-ASCII letters as in an IRI, as valid UTF-8),
// with "%" only as the start of an escape. No space, no control character, no quote or
// backslash, and none of the characters above.
bool well_formed_chars(std::string_view text) {
    constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const Utf8Char next = decode_utf8_at(text, i);
            if (!next.valid || is_hidden_or_reordering(next.code_point)) {
                return false;
            }
            i += next.length - 1;
        } else if (c == '%') {
            if (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) {
                return false;
            }
            i += 2;
        } else if (std::isalnum(c) == 0 &&
                   kMarks.find(static_cast<char>(c)) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The authority of a web address: an optional user part, a host that is not empty and an
// optional port of digits.
bool well_formed_authority(std::string_view rest) {
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = authority.substr(authority.rfind('@') + 1);
    if (host.starts_with('[')) {
        const auto close = host.find(']');
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        host = host.substr(close + 1);
        if (host.empty()) {
            return true;
        }
        if (!host.starts_with(':')) {
            return false;
        }
    } else {
        const auto colon = host.find(':');
        if (colon == 0 || host.empty() ||
            host.substr(0, colon).find_first_of("[]") != std::string_view::npos) {
            return false;
        }
        if (colon == std::string_view::npos) {
            return true;
        }
        host = host.substr(colon);
    }
    return std::ranges::all_of(host.substr(1), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool opener_url_allowed(std::string_view url) {
    if (!well_formed_chars(url) || std::ranges::count(url, '#') > 1) {
        return false;
    }
    for (std::string_view scheme : {"http://", "https://"}) {
        if (starts_with_ignoring_ascii_case(url, scheme)) {
            return well_formed_authority(url.substr(scheme.size()));
        }
    }
    for (std::string_view scheme : {"mailto:", "tel:"}) {
        if (starts_with_ignoring_ascii_case(url, scheme)) {
            return url.size() > scheme.size();
        }
    }
    return false;
}

std::string refused_operation_text(std::string_view operation) {
    return "shell operation " + std::string(operation) + " is not allowed for this window";
}

}  // namespace vantrel::context
