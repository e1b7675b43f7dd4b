#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vantrel::shell {

// Shows the page's alert() or confirm() as the program's own dialog, for the view's
// "script-dialog" signal: modal over `parent`, titled like it, with the page's text and the
// buttons "İptal" and "Tamam"; Escape or closing the dialog answers as "İptal". WebKit's own
// dialog is drawn inside the view, titled "JavaScript - <address of the page>", with English
// buttons. Answers the page once the user has chosen; the page waits meanwhile. Returns FALSE,
// leaving WebKit's own dialog, for the kinds the page never uses (prompt, leaving the page).
gboolean show_script_dialog(GtkWindow* parent, WebKitScriptDialog* script);

}  // namespace vantrel::shell
