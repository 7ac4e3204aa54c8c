// Engine windows as page elements: a frame with a canvas each, placed on the page's screen element.
#include <algorithm>
#include <emscripten.h>
#include <string>

#include "Js.h"
#include "platform/DataFile.h"
#include "WebBackend.h"

namespace gw::web {

Backend& State() {
    static Backend backend;
    return backend;
}

void SetScreenSize(int width, int height) {
    if (width > 0 && height > 0) State().screen = platform::Size{width, height};
}

bool Hidden(const platform::SystemWindow* w) {
    for (int depth = 0; w != nullptr && depth < 64; w = w->owner, ++depth) {
        if (!w->exists || !w->shown || w->minimised) return true;
    }
    return false;
}

void UpdatePage(platform::SystemWindow* w) {
    Backend& b = State();
    const auto it = std::find(b.windows.begin(), b.windows.end(), w);
    const int z = it == b.windows.end() ? 0 : 1 + int(it - b.windows.begin());
    gw_js_window_update(w->id, w->outer.left, w->outer.top, !Hidden(w), z, w->enabled);
}

void Restore(platform::SystemWindow* window) {
    if (window == nullptr || !window->exists) return;
    platform::SetMinimised(window, false);
    if (window->exists && window->enabled) platform::Activate(window);
}

void DestroyNow(platform::SystemWindow* window) {
    Backend& b = State();
    if (window == nullptr || !window->exists) return;
    // Owned windows go first, as on the desktop.
    for (bool found = true; found;) {
        found = false;
        for (platform::SystemWindow* other : b.windows) {
            if (other->owner == window && other->exists) {
                DestroyNow(other);
                found = true;
                break;
            }
        }
    }
    if (!window->exists) return;
    if (b.capture == window) platform::ReleaseMouse();
    Deliver(window, MakeEvent(platform::EventKind::Destroy));
    window->exists = false;
    window->handler = nullptr;
    window->target = nullptr;
    std::vector<std::uint8_t>().swap(window->presented);
    b.windows.erase(std::remove(b.windows.begin(), b.windows.end(), window), b.windows.end());
    b.graveyard.push_back(window);
    if (b.active == window)
        b.active = window->owner != nullptr && window->owner->exists ? window->owner : nullptr;
    gw_js_window_destroy(window->id);
}

}  // namespace gw::web

namespace gw::platform {

using web::State;

namespace {

// Frame widths: none without a frame, 3 pixels for a dialog frame, 1 pixel for a plain border.
int InsetFor(std::uint32_t style) {
    if ((style & kStyleThinFrame) != 0) return 3;
    if ((style & kStyleBorderless) != 0) return 0;
    return 1;
}

}  // namespace

WindowHandle CreateSystemWindow(const WindowSpec& spec) {
    web::Backend& b = State();
    if (spec.outerWidth <= 0 || spec.outerHeight <= 0 || spec.outerWidth > 32768 || spec.outerHeight > 32768)
        return nullptr;
    auto* w = new SystemWindow;
    w->id = b.nextId++;
    w->styleFlags = spec.styleFlags;
    w->owner = spec.owner != nullptr && spec.owner->exists ? spec.owner : nullptr;
    w->outer = IntRect{0, 0, spec.outerWidth, spec.outerHeight};
    w->inset = std::min({InsetFor(spec.styleFlags), spec.outerWidth / 2, spec.outerHeight / 2});
    b.windows.push_back(w);
    const Size client = ClientSize(w);
    gw_js_window_create(w->id, 0, 0, spec.outerWidth, spec.outerHeight, w->inset, client.width, client.height,
                        spec.background, w->inset > 0);
    web::UpdatePage(w);
    return w;
}

bool SystemWindowExists(WindowHandle window) { return window != nullptr && window->exists; }

void AttachTarget(WindowHandle window, EventHandler handler, void* target) {
    if (!SystemWindowExists(window)) return;
    window->handler = handler;
    window->target = handler != nullptr ? target : nullptr;
}

void CloseSystemWindow(WindowHandle window) {
    if (!SystemWindowExists(window)) return;
    if (web::Deliver(window, web::MakeEvent(EventKind::Close)) == Reply::Default) web::DestroyNow(window);
}

void PostCloseRequest(WindowHandle window) {
    // Handled on a later turn of the page's loop, like a close the player asked for.
    gw_js_set_timeout([](void* p) { CloseSystemWindow(static_cast<WindowHandle>(p)); }, window, 0);
}

Size ClientSize(WindowHandle window) {
    if (!SystemWindowExists(window)) return {};
    return Size{std::max(0, window->outer.right - window->outer.left - 2 * window->inset),
                std::max(0, window->outer.bottom - window->outer.top - 2 * window->inset)};
}

IntRect OuterRect(WindowHandle window) { return SystemWindowExists(window) ? window->outer : IntRect{}; }

void ShowSystemWindow(WindowHandle window) {
    if (!SystemWindowExists(window)) return;
    window->shown = true;
    web::UpdatePage(window);
    // A window shown becomes the active one, as a desktop shows a new window: it takes the keys.
    if (window->enabled) Activate(window);
}

void SetMinimised(WindowHandle window, bool minimised) {
    if (!SystemWindowExists(window) || window->minimised == minimised) return;
    window->minimised = minimised;
    // The windows it owns leave and come back with it; a minimised window shows as a strip at the
    // bottom of the page, the page's stand-in for a taskbar button, which restores it.
    for (SystemWindow* w : State().windows) web::UpdatePage(w);
    gw_js_window_minimised(window->id, minimised ? 1 : 0, window->caption.c_str());
    // The pointer is no longer over it: a press after the restore moves it there first.
    window->pointer.Forget();
    if (minimised && State().capture == window) ReleaseMouse();
    const Size client = ClientSize(window);
    Event size = web::MakeEvent(EventKind::Size, 0, client.width, client.height);
    size.normal = !minimised;
    web::Deliver(window, size);
}

bool MoveSystemWindow(WindowHandle window, int x, int y) {
    if (!SystemWindowExists(window)) return false;
    const int w = window->outer.right - window->outer.left, h = window->outer.bottom - window->outer.top;
    window->outer = IntRect{x, y, x + w, y + h};
    web::UpdatePage(window);
    return true;
}

void StackBelow(WindowHandle lower, WindowHandle upper) {
    web::Backend& b = State();
    if (!SystemWindowExists(lower) || !SystemWindowExists(upper) || lower == upper) return;
    b.windows.erase(std::remove(b.windows.begin(), b.windows.end(), lower), b.windows.end());
    b.windows.insert(std::find(b.windows.begin(), b.windows.end(), upper), lower);
    for (SystemWindow* w : b.windows) web::UpdatePage(w);
}

void SetEnabled(WindowHandle window, bool enabled) {
    if (!SystemWindowExists(window) || window->enabled == enabled) return;
    window->enabled = enabled;
    // A disabled window gives up the pointer capture, as Windows does: else a dialog opened by a
    // press could never get the pointer.
    if (!enabled && State().capture == window) ReleaseMouse();
    // The pointer goes to the dialog and back meanwhile: a tap on this window afterwards may be where
    // its last pointer event was, yet its controls must hear of it before the press.
    window->pointer.Forget();
    web::UpdatePage(window);
}

void Activate(WindowHandle window) {
    web::Backend& b = State();
    if (!SystemWindowExists(window)) return;
    b.active = window;
    // Activation brings the window to the front, its owned windows still above it.
    b.windows.erase(std::remove(b.windows.begin(), b.windows.end(), window), b.windows.end());
    b.windows.push_back(window);
    for (SystemWindow* w : std::vector<SystemWindow*>(b.windows)) {
        if (w->owner == window) {
            b.windows.erase(std::remove(b.windows.begin(), b.windows.end(), w), b.windows.end());
            b.windows.push_back(w);
        }
    }
    for (SystemWindow* w : b.windows) web::UpdatePage(w);
}

// The page shows no captions (the windows have no title bars of their own); the text becomes the
// page's title for the active window.
bool SetCaptionText(WindowHandle window, const char* text, unsigned /*timeoutMs*/) {
    if (!SystemWindowExists(window)) return false;
    window->caption = text != nullptr ? text : "";
    if (window == State().active || State().active == nullptr) {
        EM_ASM(
            {
                if (UTF8ToString($0)) document.title = UTF8ToString($0);
            },
            text != nullptr ? text : "");
    }
    return true;
}

Size ScreenSize() { return State().screen; }

bool DisplayAvailable() { return true; }

// Where the pointer was last seen on the page, relative to this window's client area (negative left
// of or above it).
Point CursorPosition(WindowHandle window) {
    if (!SystemWindowExists(window)) return {};
    const Point c = State().cursor;
    return Point{c.x - window->outer.left - window->inset, c.y - window->outer.top - window->inset};
}

void CaptureMouse(WindowHandle window) {
    if (!SystemWindowExists(window)) return;
    web::Backend& b = State();
    if (b.capture != nullptr && b.capture != window) ReleaseMouse();
    b.capture = window;
    gw_js_capture(window->id);
}

void ReleaseMouse() {
    web::Backend& b = State();
    SystemWindow* had = b.capture;
    if (had == nullptr) return;
    b.capture = nullptr;
    gw_js_capture(0);
    if (had->exists) web::Deliver(had, web::MakeEvent(EventKind::CaptureChanged));
}

WindowHandle MouseCaptureOwner() { return State().capture; }

std::uint32_t ClockMs() {
    // Whole milliseconds of the page's monotonic clock, wrapping like the desktop's.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

// The data files are packed into the program's file system at /data/ when the page starts.
std::string DataFolder() { return "/data/"; }

std::string DataFile(std::string_view name) { return DataFilePath(DataFolder(), name, '/'); }

}  // namespace gw::platform

// The page asks for its scale through this entry, so the page and the tests share one rule.
extern "C" EMSCRIPTEN_KEEPALIVE double gw_web_page_scale(int viewW, int viewH, int contentW, int contentH,
                                                         double devicePixelRatio) {
    return gw::web::PageScale(viewW, viewH, contentW, contentH, devicePixelRatio);
}
