// Start-up to first paint of the real program, seen from outside as a person would see it:
// starts PROGRAM, then polls the screen until the page has drawn into the window (enough
// pixels that are neither the empty screen, the view's plain background nor blank white).
// Prints "first_paint_ms <n> pid <pid>" and leaves the program running.
//   paint_probe PROGRAM [TIMEOUT_MS]
#include <fcntl.h>
#include <gtk/gtk.h>
#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

bool is_plain(const guchar* p) {
    const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
    const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
    const bool view_background = p[0] == 0x11 && p[1] == 0x15 && p[2] == 0x19;
    return black || white || view_background;
}

// Pixels of the screen that the page has painted, sampled on a 4-pixel grid.
int painted_pixels(GdkWindow* root) {
    const int width = gdk_window_get_width(root);
    const int height = gdk_window_get_height(root);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
    if (shot == nullptr) {
        return 0;
    }
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_read_pixels(shot);
    int count = 0;
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            count += is_plain(pixels + y * stride + x * channels) ? 0 : 1;
        }
    }
    g_object_unref(shot);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "usage: paint_probe PROGRAM [TIMEOUT_MS] (with a display)\n");
        return 2;
    }
    const auto timeout = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) : 30000);
    GdkWindow* root = gdk_get_default_root_window();
    // A title bar and its texts: far more than a cursor or a stray frame.
    const int threshold = 2000;

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    char* child_argv[] = {argv[1], nullptr};
    // The program outlives us: it must not hold our output open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[1], &actions, nullptr, child_argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::perror("paint_probe: cannot start the program");
        return 1;
    }
    while (painted_pixels(root) < threshold) {
        if (std::chrono::steady_clock::now() - start > timeout) {
            std::fprintf(stderr, "paint_probe: nothing painted within %lld ms\n",
                         static_cast<long long>(timeout.count()));
            std::printf("first_paint_ms none pid %d\n", pid);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("first_paint_ms %lld pid %d\n", static_cast<long long>(elapsed.count()), pid);
    return 0;
}
