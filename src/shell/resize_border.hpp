#pragma once

#include <optional>

#include <gtk/gtk.h>

namespace vantrel::shell {

// Width of the band along the window's edges that resizes it. The window has no system frame,
// so without this band it could only be resized through the window manager's key bindings.
inline constexpr int kResizeBorder = 5;

// The edge or corner under (x, y) in a client area of `width` x `height`, if any.
std::optional<GdkWindowEdge> resize_edge(double x, double y, int width, int height,
                                         int border = kResizeBorder);

// Lets the pointer resize the window from the outer band of `content`, which fills it; the
// band does nothing while the window is maximised.
void enable_resize_border(GtkWidget* content);

}  // namespace vantrel::shell
