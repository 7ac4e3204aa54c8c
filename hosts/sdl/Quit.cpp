// Ends that come from outside the game: a window destroyed by another client, the display connection
// lost, and the signals a session sends at logout. Each becomes the close the window manager would
// give, so the game saves progress as it does after Exit and Yes.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "SdlBackend.h"
#include "X11Watch.h"

namespace gw::sdl {

namespace {

std::atomic<int> gSignal{0};

// Async-signal-safe: an atomic exchange and the wake-up pipe's write. The second signal ends the program
// at once, as if none were handled.
void OnQuitSignal(int number) {
    const int savedErrno = errno;
    if (gSignal.exchange(number) != 0) {
        signal(number, SIG_DFL);
        raise(number);
    }
    State().wake.WakeFromSignal();
    errno = savedErrno;
}

// Closes every window that no other window owns, as a close from outside: the game window saves
// progress and asks to end, a dialog goes (its owner closes with it anyway). A window is closed so once;
// one made afterwards (the game after the intro) is closed in its turn.
bool CloseTopWindowsForQuit() {
    Backend& b = State();
    bool any = false;
    for (std::size_t i = 0; i < b.windows.size(); ++i) {  // by index: a close may make windows
        platform::SystemWindow* w = b.windows[i].get();
        if (!Alive(w) || w->destroying || w->closedForQuit) continue;
        if (w->owner != nullptr && Alive(w->owner)) continue;
        w->closedForQuit = true;
        HandleCloseRequest(w);
        any = true;
    }
    return any;
}

}  // namespace

void HandleQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
}

bool LoseWindow(unsigned long native) {
    if (native == 0) return false;
    Backend& b = State();
    for (std::size_t i = 0; i < b.windows.size(); ++i) {
        platform::SystemWindow* w = b.windows[i].get();
        if (!Alive(w) || w->native != native || w->destroying || w->lost) continue;
        // Gone on the server: its close runs as the window manager's would, also on a window that waits
        // for a dialog, and nothing more is drawn into it.
        w->lost = true;
        HandleCloseRequest(w);
        return true;
    }
    return false;
}

bool RunLostWindows() {
    bool any = false;
    for (const unsigned long native : TakeLostNativeWindows()) any = LoseWindow(native) || any;
    return any;
}

bool RunQuitSignal() { return gSignal.load() != 0 && CloseTopWindowsForQuit(); }

bool EndForLostDisplay() {
    Backend& b = State();
    if (!DisplayConnectionLost() || b.displayLostTold) return false;
    b.displayLostTold = true;
    const char* name = DisplayConnectionName();
    std::fprintf(stderr, "gatewarden: the connection to the display%s%s was lost\n", *name ? " " : "", name);
    // Nothing reaches the server any more; the windows hear their close all the same, so the game keeps
    // its progress, and the program ends without waiting for windows that can never go.
    for (std::size_t i = 0; i < b.windows.size(); ++i) {
        platform::SystemWindow* w = b.windows[i].get();
        if (!Alive(w) || w->destroying || (w->owner != nullptr && Alive(w->owner))) continue;
        w->lost = true;
        platform::Event event;
        event.kind = platform::EventKind::Close;
        Deliver(w, event);
    }
    return true;
}

}  // namespace gw::sdl
