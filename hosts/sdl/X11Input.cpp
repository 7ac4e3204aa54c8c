// The X connection under SDL's windows: the user-interface thread's sleep watches it for input, and its
// error handlers turn a window destroyed from outside, or a lost connection, into news for the backend.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <mutex>
#include <string>

#include "Wait.h"
#include "X11Watch.h"

namespace gw::sdl {

namespace {

// Filled by the error handler, which Xlib calls from inside whatever request's reply it was reading
// (on the UI thread, the only one that talks to the X server), so it only records.
std::mutex gLostMutex;
std::vector<unsigned long> gLost;
std::atomic<bool> gConnectionLost{false};
std::string gDisplayName;
constexpr int kLostDisplayGraceSeconds = 5;

int OnXError(Display*, XErrorEvent* error) {
    // A request on a window (or its drawable) that no longer exists: the window was destroyed from
    // outside. Every other failure is ignored; none of them is a reason to end the game.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        std::lock_guard lock(gLostMutex);
        if (gLost.size() < 64 && std::find(gLost.begin(), gLost.end(), error->resourceid) == gLost.end())
            gLost.push_back(error->resourceid);
    }
    return 0;
}

// Xlib's own report of a lost connection ("XIO: fatal IO error...") is left out: the backend writes one
// line of its own.
int OnIOError(Display*) { return 0; }

// Called after OnIOError instead of Xlib's exit(): returning leaves every later request on the connection
// doing nothing, and the backend ends the program in order (progress saved, the frame thread stopped).
// Some waits inside SDL never end on a dead connection, though (for a window to be mapped, say); if the
// loss struck inside one, the program ends here after a grace period that any save fits in.
void OnIOErrorExit(Display*, void*) {
    if (gConnectionLost.exchange(true)) return;
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kLostDisplayGraceSeconds));
        std::fputs("gatewarden: the display was lost and the program could not end in order\n", stderr);
        std::_Exit(1);
    }).detach();
}

}  // namespace

InputConnection FindInputConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return {};
    return InputConnection{ConnectionNumber(info.info.x11.display), info.info.x11.display};
}

bool InputAlreadyRead(const InputConnection& connection) {
    if (connection.display == nullptr || gConnectionLost) return false;
    // Also flushes: a request still buffered (a window update, say) may be what the next event answers.
    return XEventsQueued(static_cast<Display*>(connection.display), QueuedAfterFlush) > 0;
}

void WatchDisplayConnection(SDL_Window* anyWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (anyWindow == nullptr || SDL_GetWindowWMInfo(anyWindow, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return;
    Display* display = info.info.x11.display;
    if (const char* name = DisplayString(display)) gDisplayName = name;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnIOError);
    XSetIOErrorExitHandler(display, OnIOErrorExit, nullptr);
}

unsigned long NativeWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

void PrepareLostWindowDestroy(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || gConnectionLost || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return;
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    event.xunmap.display = info.info.x11.display;
    event.xunmap.event = info.info.x11.window;
    event.xunmap.window = info.info.x11.window;
    XPutBackEvent(info.info.x11.display, &event);
}

unsigned long DestroyedNativeWindow(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& event = message->msg.x11.event;
    return event.type == DestroyNotify ? event.xdestroywindow.window : 0;
}

std::vector<unsigned long> TakeLostNativeWindows() {
    std::lock_guard lock(gLostMutex);
    std::vector<unsigned long> lost;
    lost.swap(gLost);
    return lost;
}

bool DisplayConnectionLost() { return gConnectionLost; }

const char* DisplayConnectionName() { return gDisplayName.c_str(); }

void FlushOutput(const InputConnection& connection) {
    if (connection.display != nullptr) XFlush(static_cast<Display*>(connection.display));
}

}  // namespace gw::sdl
