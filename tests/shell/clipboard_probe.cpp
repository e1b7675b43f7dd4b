// Prints the desktop clipboard's text, as another program on the display sees it; exits 1 when
// the clipboard holds no text.
#include <cstdio>

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    if (text == nullptr) {
        return 1;
    }
    std::fputs(text, stdout);
    g_free(text);
    return 0;
}
