// Finds the dialogs a program shows over its window, as the window manager sees them, and
// presses keys in one, as a user at the keyboard would.
//   dialog_probe            one line per dialog window: its title (_NET_WM_NAME)
//   dialog_probe key NAME   focuses the first dialog and presses the key NAME ("Escape",
//                           "Return"); exits 1 when there is no dialog
// A dialog is a managed window that is transient for another one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<Window> property_windows(Display* display, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        XFree(data);
    }
    return windows;
}

std::string title(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 4096,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

std::vector<Window> dialogs(Display* display) {
    std::vector<Window> found;
    for (Window w : property_windows(display, DefaultRootWindow(display), "_NET_CLIENT_LIST")) {
        Window owner = None;
        if (XGetTransientForHint(display, w, &owner) != 0 && owner != None) {
            found.push_back(w);
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "dialog_probe: no display\n");
        return 2;
    }
    const std::vector<Window> found = dialogs(display);
    if (argc == 1) {
        for (Window w : found) {
            std::printf("%s\n", title(display, w).c_str());
        }
        XCloseDisplay(display);
        return 0;
    }
    if (argc != 3 || std::strcmp(argv[1], "key") != 0) {
        std::fprintf(stderr, "usage: dialog_probe [key NAME]\n");
        return 2;
    }
    const KeySym sym = XStringToKeysym(argv[2]);
    if (found.empty() || sym == NoSymbol) {
        XCloseDisplay(display);
        return 1;
    }
    XRaiseWindow(display, found.front());
    XSetInputFocus(display, found.front(), RevertToParent, CurrentTime);
    XSync(display, False);
    const KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
