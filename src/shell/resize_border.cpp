/*
 * Turns a thin band along the inside edges of `content` into resize handles for an undecorated
 * window. `resize_edge` maps a point to an edge or corner. The motion handler uses it to show the
 * matching cursor and keep the pointer from the page on the band. The press handler uses it to
 * start the window manager's resize drag. The band is off while the window is maximised or cannot
 * be resized, and then all pointer events go to the page.
 */
#include "shell/resize_border.hpp"

namespace vantrel::shell {

namespace {

// These are CSS cursor names. The default case covers the west and east edges.
const char* cursor_name(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST:
        case GDK_WINDOW_EDGE_SOUTH_EAST:
            return "nwse-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST:
        case GDK_WINDOW_EDGE_SOUTH_WEST:
            return "nesw-resize";
        case GDK_WINDOW_EDGE_NORTH:
        case GDK_WINDOW_EDGE_SOUTH:
            return "ns-resize";
        default:
            return "ew-resize";
    }
}

std::optional<GdkWindowEdge> edge_for(GtkWidget* content, double x, double y) {
    GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(content));
    if (gtk_window_is_maximized(window) || !gtk_window_get_resizable(window)) {
        return std::nullopt;
    }
    return resize_edge(x, y, gtk_widget_get_allocated_width(content),
                       gtk_widget_get_allocated_height(content));
}

gboolean on_motion(GtkWidget* content, GdkEventMotion* event, gpointer in_band) {
    // The flag is shared by all motion events of one widget. It makes the cursor reset only once,
    // on leaving the band, so the page's own cursor is not cleared on every move.
    auto* inside = static_cast<bool*>(in_band);
    const auto edge = edge_for(content, event->x, event->y);
    GdkWindow* surface = gtk_widget_get_window(content);
    if (edge) {
        g_autoptr(GdkCursor) cursor =
            gdk_cursor_new_from_name(gtk_widget_get_display(content), cursor_name(*edge));
        gdk_window_set_cursor(surface, cursor);
        *inside = true;
        return TRUE;  // the page does not see the pointer on the band
    }
    if (*inside) {
        gdk_window_set_cursor(surface, nullptr);  // the page sets its own again as it needs
        *inside = false;
    }
    return FALSE;
}

gboolean on_press(GtkWidget* content, GdkEventButton* event, gpointer) {
    // Double and triple clicks arrive with other event types, so they still reach the page even on
    // the band.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    const auto edge = edge_for(content, event->x, event->y);
    if (!edge) {
        return FALSE;
    }
    // The root coordinates and event time let the window manager start the resize from the press.
    gtk_window_begin_resize_drag(GTK_WINDOW(gtk_widget_get_toplevel(content)), *edge,
                                 static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                                 static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

}  // namespace

// Corners are checked first, so a point inside two bands becomes a corner. For example, with width
// 800, height 600 and border 8: (3, 3) is north-west, (792, 300) is east because 792 >= 800 - 8,
// and (400, 300) is no edge.
std::optional<GdkWindowEdge> resize_edge(double x, double y, int width, int height, int border) {
    const bool west = x < border;
    const bool east = x >= width - border;
    const bool north = y < border;
    const bool south = y >= height - border;
    if (north && west)
        return GDK_WINDOW_EDGE_NORTH_WEST;
    if (north && east)
        return GDK_WINDOW_EDGE_NORTH_EAST;
    if (south && west)
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (south && east)
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (north)
        return GDK_WINDOW_EDGE_NORTH;
    if (south)
        return GDK_WINDOW_EDGE_SOUTH;
    if (west)
        return GDK_WINDOW_EDGE_WEST;
    if (east)
        return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

void enable_resize_border(GtkWidget* content) {
    gtk_widget_add_events(content, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    // The flag lives on the heap and is freed by the destroy notify when the handler is
    // disconnected.
    auto* in_band = new bool(false);
    g_signal_connect_data(
        content, "motion-notify-event", G_CALLBACK(on_motion), in_band,
        [](gpointer data, GClosure*) { delete static_cast<bool*>(data); }, GConnectFlags{});
    g_signal_connect(content, "button-press-event", G_CALLBACK(on_press), nullptr);
}

}  // namespace vantrel::shell
