/*
 * Carries out the workarounds declared in the header: an environment variable, a settings policy
 * and a made-up button release.
 */
#include "shell/webkit_workarounds.hpp"

namespace vantrel::shell {

void keep_dmabuf_renderer_off() {
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void turn_off_hardware_acceleration(WebKitSettings* settings) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void send_release_after_move(GtkWidget* view, GdkWindow* view_window, GdkDevice* pointer, double x,
                             double y, int root_x, int root_y) {
    GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
    // gdk_event_free drops a reference on the event's window, so one is taken here to keep the
    // view's window alive.
    release->button.window = GDK_WINDOW(g_object_ref(view_window));
    release->button.send_event = TRUE;
    release->button.time = GDK_CURRENT_TIME;
    release->button.x = x;
    release->button.y = y;
    release->button.x_root = root_x;
    release->button.y_root = root_y;
    release->button.state = GDK_BUTTON1_MASK;
    release->button.button = 1;
    gdk_event_set_device(release, pointer);
    // gtk_widget_event delivers the event at once, so it can be freed right after.
    gtk_widget_event(view, release);
    gdk_event_free(release);
}

}  // namespace vantrel::shell
