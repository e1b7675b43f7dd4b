// Saves the whole virtual screen as a PNG: screenshot <file.png>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
    // gtk_init_check fails when there is no display, so a missing display gets the same usage
    // message and exit status 2 as a wrong argument count.
    if (argc != 2 || !gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "usage: screenshot <file.png> (with a display)\n");
        return 2;
    }
    GdkWindow* root = gdk_get_default_root_window();
    // Captures the root window from its origin at its full width and height, which covers the
    // whole screen.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    GError* error = nullptr;
    // A null pixbuf leaves error unset, so the message falls back to "no image"; a failed save
    // fills error with GLib's reason.
    if (shot == nullptr || !gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr)) {
        std::fprintf(stderr, "screenshot: %s\n", error != nullptr ? error->message : "no image");
        return 1;
    }
    g_object_unref(shot);
    return 0;
}
