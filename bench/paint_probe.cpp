// Start-up to first paint of a program's window, seen from outside as a person would see it:
// starts PROGRAM, then polls the screen until a large part of it shows the page's own dark
// background (#111519 or #09090b). Also names the colour of the first frame the window showed:
// "dark" (the page's colour) or "light" (the toolkit's grey or a blank white view).
// Prints "first_paint_ms <n> first_frame <dark|light|none> pid <pid>" and leaves the program
// running.
//   paint_probe [--timeout MS] PROGRAM [ARGS...]
#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

struct Frame {
    int dark = 0;   // samples in the page's own colours
    int light = 0;  // samples of a light grey or white
};

bool is_page_colour(const guchar* p) {
    return (p[0] == 0x11 && p[1] == 0x15 && p[2] == 0x19) ||
           (p[0] == 0x09 && p[1] == 0x09 && p[2] == 0x0b);
}

bool is_light(const guchar* p) {
    return p[0] >= 0xd0 && p[1] >= 0xd0 && p[2] >= 0xd0;
}

// The screen sampled on a 4-pixel grid.
Frame look(GdkWindow* root) {
    const int width = gdk_window_get_width(root);
    const int height = gdk_window_get_height(root);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
    Frame frame;
    if (shot == nullptr) {
        return frame;
    }
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_read_pixels(shot);
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            const guchar* p = pixels + y * stride + x * channels;
            frame.dark += is_page_colour(p) ? 1 : 0;
            frame.light += is_light(p) ? 1 : 0;
        }
    }
    g_object_unref(shot);
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    long timeout_ms = 30000;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeout_ms = std::atol(argv[2]);
        first = 3;
    }
    if (argc <= first || !gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr,
                     "usage: paint_probe [--timeout MS] PROGRAM [ARGS...] (with a display)\n");
        return 2;
    }
    const auto timeout = std::chrono::milliseconds(timeout_ms);
    GdkWindow* root = gdk_get_default_root_window();
    // A window shows once this many samples (about 300 x 270 pixels) are dark or light; the
    // page has painted once twice as many are its own colour.
    constexpr int kWindowShown = 5000;
    constexpr int kPagePainted = 10000;

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // The program outlives us: it must not hold our output open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[first], &actions, nullptr, argv + first, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::perror("paint_probe: cannot start the program");
        return 1;
    }
    const char* first_frame = "none";
    while (true) {
        const Frame frame = look(root);
        if (std::strcmp(first_frame, "none") == 0 && frame.dark + frame.light >= kWindowShown) {
            first_frame = frame.dark >= frame.light ? "dark" : "light";
        }
        if (frame.dark >= kPagePainted) {
            break;
        }
        if (std::chrono::steady_clock::now() - start > timeout) {
            std::fprintf(stderr, "paint_probe: nothing painted within %ld ms\n", timeout_ms);
            std::printf("first_paint_ms none first_frame %s pid %d\n", first_frame, pid);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("first_paint_ms %lld first_frame %s pid %d\n",
                static_cast<long long>(elapsed.count()), first_frame, pid);
    return 0;
}
