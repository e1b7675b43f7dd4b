/*
 * Checks the permission table built by default_permissions and the address filter
 * opener_url_allowed. The first test fixes the table's shape: a single capability, "default", with
 * 110 operations, counted per area by the text before the first dot. It then samples operations
 * that the "main" window must be granted and names it must be refused, including empty, partial
 * and upper-case names and other window labels. The second test runs a table of addresses through
 * the filter, each with its expected answer, covering schemes, malformed forms, whitespace and
 * control bytes, percent escapes, bad UTF-8 and characters drawn as nothing or that reorder text.
 */
#include "context/permissions.hpp"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace vantrel::context {
namespace {

TEST(Permissions, MainWindowGetsExactlyTheResolvedOperations) {
    const PermissionTable table = default_permissions();
    // The indexing of capabilities()[0] below relies on this assertion having passed.
    ASSERT_EQ(table.capabilities().size(), 1u);
    EXPECT_EQ(table.capabilities()[0].identifier, "default");
    // 110 is the sum of the per-area counts below: 8+1+3+4+5+22+3+8+2+1+12+4+4+33.
    EXPECT_EQ(table.capabilities()[0].operations.size(), 110u);

    // Operations per area of the shell.
    std::map<std::string, int> per_area;
    for (std::string_view op : table.capabilities()[0].operations) {
        // "window.minimize" counts under "window". A name with no dot makes find return npos, so
        // substr keeps the whole name as its own area.
        ++per_area[std::string(op.substr(0, op.find('.')))];
    }
    // Comparing whole maps means an area that is missing or extra fails just as a changed count
    // does.
    EXPECT_EQ(per_area, (std::map<std::string, int>{{"app", 8},
                                                    {"clipboard", 1},
                                                    {"dialog", 3},
                                                    {"event", 4},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"opener", 3},
                                                    {"path", 8},
                                                    {"process", 2},
                                                    {"resources", 1},
                                                    {"tray", 12},
                                                    {"updater", 4},
                                                    {"webview", 4},
                                                    {"window", 33}}));

    // What the page uses, and a sample of the rest of the table.
    for (const char* op :
         {"window.minimize", "window.is_maximized", "window.maximize", "window.unmaximize",
          "window.close", "window.start_dragging", "dialog.open", "opener.open_url",
          "process.restart", "process.exit", "event.listen", "event.unlisten", "updater.check",
          "updater.download_and_install", "clipboard.read_text", "menu.set_as_help_menu_for_nsapp",
          "tray.set_visible", "path.resolve_directory", "resources.close"}) {
        // allows takes the window label first, and every sampled name must be granted to "main".
        // Streaming op puts the failing name in the message.
        EXPECT_TRUE(table.allows("main", op)) << op;
    }
    // File system, shell commands, window setters and the application's show/hide/theme.
    for (const char* op : {"fs.read_file", "fs.write_file", "shell.execute", "shell.spawn",
                           "window.set_title", "window.hide", "window.show", "window.set_size",
                           "window.set_position", "window.set_focus", "webview.set_webview_size",
                           "app.show", "app.hide", "app.set_theme", "", "window", "WINDOW.CLOSE"}) {
        // The empty name, the bare "window" and the upper-case form show that matching needs the
        // whole name in its exact case, not a prefix and not a case-folded form.
        EXPECT_FALSE(table.allows("main", op)) << op;
    }
    // Granted operations are still refused for any label other than "main", the empty label
    // included.
    EXPECT_FALSE(table.allows("other", "window.close"));
    EXPECT_FALSE(table.allows("", "window.minimize"));
}

TEST(Permissions, OpenerScope) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Each case pairs an address with the expected answer. Percent escapes are expected to be
    // judged as written: well-formed ones such as %0a or %E2%80%AE pass even where the raw
    // character would be refused, while %zz, which is not two hex digits, is refused.
    for (const Case& c :
         {Case{"https://example.com/a?b", true}, Case{"http://127.0.0.1:8080", true},
          Case{"HTTPS://EXAMPLE.COM", true}, Case{"mailto:a@b.c", true},
          Case{"tel:+905551112233", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"ftp://host/x", false},
          Case{"vantrel://localhost/", false}, Case{"/usr/bin/xterm", false},
          Case{"https:/missing-slash", false}, Case{" https://lead.space", false}, Case{"", false},
          // Only one well-formed absolute address, nothing smuggled behind it.
          Case{"https://127.0.0.1:9/x\nfile:///etc/passwd", false},
          Case{"https://a.example/x file:///etc/passwd", false},
          Case{"https://a.example/\tx", false}, Case{"https://a.example/\x7f", false},
          Case{"https://a.example/%0a", true}, Case{"https://a.example/%zz", false},
          Case{"https://a.example/\"q\"", false}, Case{"https://a.example\\x", false},
          Case{"https://a.example/<b>", false}, Case{"https://a.example/a#b#c", false},
          Case{"https://", false}, Case{"https:///etc/passwd", false}, Case{"https://user@", false},
          Case{"https://a.example:80x/", false}, Case{"https://a.example:/", true},
          Case{"https://[::1]:8080/v", true}, Case{"https://[::1/", false},
          Case{"http://u:p@a.example:8/p?q=1#f", true}, Case{"https://tr.example/şarkı?q=ğ", true},
          Case{"mailto:", false}, Case{"tel:", false},
          Case{"mailto:a@b.c?subject=Merhaba%20D", true},
          // Characters that do not show as themselves, or turn what follows around: the
          // address the browser shows would not be the one the page meant.
          Case{"https://a.example/\u202egnp.exe", false}, Case{"https://a.example/\u00a0x", false},
          Case{"https://a.example/x\u2028file:///etc/passwd", false},
          Case{"https://a.example/\u2029", false}, Case{"https://a.example/\u3000", false},
          Case{"https://a.example/\u200fx", false}, Case{"https://a.example/\u2066x", false},
          Case{"https://a.example/\u061cx", false}, Case{"https://a.example/\u0085", false},
          Case{"https://a.example/\u009b", false}, Case{"tel:\u202a+90", false},
          Case{"https://a.example/\xff", false}, Case{"https://a.example/\xe2\x80", false},
          Case{"https://a.example/%E2%80%AE", true}, Case{"https://a.example/日本語✅", true},
          // Format characters and fillers, drawn as nothing: zero-width space, non-joiner and
          // joiner, word joiner, byte order mark, soft hyphen, Mongolian vowel separator,
          // interlinear annotation, tag characters, and the Hangul fillers.
          Case{"https://a.example/\u200bx", false}, Case{"https://a.example/\u200cx", false},
          Case{"https://a.example/\u200dx", false}, Case{"https://a.example/\u2060x", false},
          Case{"https://a.example/\ufeffx", false}, Case{"https://pay\u00adpal.example/", false},
          Case{"https://a.example/\u180ex", false}, Case{"https://a.example/\ufff9x", false},
          Case{"https://a.example/\U000E0041\U000E007F", false},
          Case{"https://a.example/\U000E0001", false}, Case{"mailto:a\u200b@b.c", false},
          Case{"https://a.example/\u3164", false}, Case{"https://a.example/\u115f\u1160", false},
          Case{"https://a.example/\uffa0", false}, Case{"https://a.example/\U0001D173", false},
          // Their neighbours in the tables that do show.
          Case{"https://a.example/\u2070\u00ae\u3165\uffa1", true}}) {
        // The failing address is printed with the mismatch. For the cases with invisible
        // characters, the printed text can look the same as an allowed address.
        EXPECT_EQ(opener_url_allowed(c.url), c.allowed) << c.url;
    }
}

}  // namespace
}  // namespace vantrel::context
