#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The shell's workarounds for GTK and WebKit that stand on their own, each with what it does,
// why, and when it can go. Those woven into the shell's flow (the local single-instance guard,
// the bus name released before a restart, the quit on the window's destruction, the clipboard
// read) are fenced the same way where they act, in app_shell.cpp.

namespace vantrel::shell {

// Workaround: WebKit's DMA-BUF renderer, kept off.
// What: sets WEBKIT_DISABLE_DMABUF_RENDERER, so WebKitGTK (2.42 and later) does not bring up
// the renderer it picks by default.
// Why: the renderer costs about 5 MiB and brings nothing to a view drawn without hardware
// acceleration (AppShell::create_main_window turns that off). Set first thing, before any
// thread exists, since changing the environment is not thread-safe; a value the user set stands.
// Delete when: the view is drawn with hardware acceleration again, or WebKit no longer sets
// the renderer up for a view that does not composite (bench/startup-and-memory shows it).
void keep_dmabuf_renderer_off();

// Workaround: hardware acceleration off.
// What: the view draws its page in software and never composites it with the GPU.
// Why: accelerated compositing costs memory (GL contexts and their buffers in WebKit's
// processes) that a page of lists and forms has no use for, and brings nothing where no GPU
// driver works (a virtual display, a remote session). bench/startup-and-memory measures the
// idle memory with it off.
// Delete when: the bench shows acceleration costing no more memory at idle, or the page gains
// content that needs the GPU (video, WebGL); then drop keep_dmabuf_renderer_off() above
// with it.
void turn_off_hardware_acceleration(WebKitSettings* settings);

// Workaround: the button release a native move swallows.
// What: hands the view a made-up release of the primary button at the pointer, right after a
// native move of the window has begun.
// Why: the window manager takes the pointer for the move, so the real release goes to it and
// the page never gets its `mouseup`: it would go on taking the button as held, and the next
// movement over the page would select or drag as if it were.
// Delete when: GTK or WebKit hand the view a release (or a broken grab that WebKit treats as
// one) after gtk_window_begin_move_drag; drag the title bar and check the page sees a
// `mouseup` without this.
void send_release_after_move(GtkWidget* view, GdkWindow* view_window, GdkDevice* pointer, double x,
                             double y, int root_x, int root_y);

}  // namespace vantrel::shell
