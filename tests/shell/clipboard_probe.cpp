// The desktop clipboard as another GTK program on the display sees it:
//   clipboard_probe             prints the clipboard's text; exits 1 when it holds no text
//   clipboard_probe own TEXT    owns the clipboard with TEXT until it is ended
#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (argc == 3 && std::strcmp(argv[1], "own") == 0) {
        gtk_clipboard_set_text(clipboard, argv[2], -1);
        gtk_main();
        return 0;
    }
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    if (text == nullptr) {
        return 1;
    }
    std::fputs(text, stdout);
    g_free(text);
    return 0;
}
