/*
 * Shows a WebKit alert() or confirm() as a GTK message dialog and answers the page when it goes.
 * show_script_dialog takes one reference on the script dialog, shared by both handlers.
 * on_response records a confirm's answer, then destroys the dialog. Its "destroy" runs on_destroy,
 * which closes the script dialog and drops that reference, so the answer is always set before the
 * page is released.
 */
#include "shell/script_dialog.hpp"

namespace vantrel::shell {

namespace {

constexpr const char* kCancelLabel = "İptal";
constexpr const char* kOkLabel = "Tamam";

// Only GTK_RESPONSE_OK confirms; every other response, the close button's included, sets false,
// and an alert records nothing.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* script = static_cast<WebKitScriptDialog*>(data);
    if (webkit_script_dialog_get_dialog_type(script) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(script, response == GTK_RESPONSE_OK);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Also when the dialog goes without an answer (its window destroyed with the main window):
// the page is never left waiting on a dialog that is gone.
void on_destroy(GtkWidget*, gpointer data) {
    auto* script = static_cast<WebKitScriptDialog*>(data);
    webkit_script_dialog_close(script);
    webkit_script_dialog_unref(script);
}

}  // namespace

gboolean show_script_dialog(GtkWindow* parent, WebKitScriptDialog* script) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        return FALSE;
    }
    const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
        webkit_script_dialog_get_message(script));
    // With no parent, or a parent without a title, the dialog gets an empty title rather than a
    // null one.
    const gchar* title = parent != nullptr ? gtk_window_get_title(parent) : nullptr;
    gtk_window_set_title(GTK_WINDOW(dialog), title != nullptr ? title : "");
    if (confirm) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelLabel, GTK_RESPONSE_CANCEL);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    webkit_script_dialog_ref(script);  // answered later, from on_response
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), script);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), script);
    gtk_widget_show(dialog);
    return TRUE;
}

}  // namespace vantrel::shell
