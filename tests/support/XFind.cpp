// gw_xfind: prints the ids of the X windows whose title is exactly the given text, newest last, reading
// the title as its raw bytes whether it is stored as STRING or UTF8_STRING (WM_NAME or _NET_WM_NAME), so
// the end-to-end scripts find windows in every locale.
// Usage: gw_xfind [--visible] TITLE     exit code 0 when a window was found, 1 when none, 2 on errors
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Xlib's default handler would end the search when a window goes away while it is being read.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool ReadText(Display* display, Window window, Atom property, std::string& text) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
        return false;
    }
    const bool bytes = type != None && format == 8;
    if (bytes) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return bytes;
}

bool Matches(Display* display, Window window, const std::string& title, Atom netWmName) {
    std::string text;
    if (ReadText(display, window, XA_WM_NAME, text) && text == title) return true;
    return ReadText(display, window, netWmName, text) && text == title;
}

void Walk(Display* display, Window window, const std::string& title, bool visibleOnly, Atom netWmName,
          std::vector<Window>& found) {
    if (Matches(display, window, title, netWmName)) {
        XWindowAttributes attributes;
        if (!visibleOnly ||
            (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable))
            found.push_back(window);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
    // Children come bottom to top in stacking order; windows made later have larger ids.
    for (unsigned int i = 0; i < count; ++i) Walk(display, children[i], title, visibleOnly, netWmName, found);
    if (children != nullptr) XFree(children);
}

}  // namespace

int main(int argc, char** argv) {
    bool visibleOnly = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--visible") == 0) {
        visibleOnly = true;
        first = 2;
    }
    if (argc != first + 1) {
        std::fprintf(stderr, "usage: gw_xfind [--visible] TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "gw_xfind: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    std::vector<Window> found;
    XGrabServer(display);  // one consistent picture of the tree
    Walk(display, DefaultRootWindow(display), argv[first], visibleOnly,
         XInternAtom(display, "_NET_WM_NAME", False), found);
    XUngrabServer(display);
    XCloseDisplay(display);
    std::vector<unsigned long> ids(found.begin(), found.end());
    std::sort(ids.begin(), ids.end());
    for (const unsigned long id : ids) std::printf("%lu\n", id);
    return found.empty() ? 1 : 0;
}
