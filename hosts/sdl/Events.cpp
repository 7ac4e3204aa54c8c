// The event loop: SDL events become the engine's window events, one dispatched event per PumpEvent.
#include "Cp1252.h"
#include "KeyMap.h"
#include "Scale.h"
#include "SdlBackend.h"
#include "X11Watch.h"

namespace gw::sdl {
namespace {

// The window an input event is for, when it may receive input: alive and enabled.
platform::SystemWindow* InputWindow(Uint32 windowId) {
    platform::SystemWindow* w = FindWindow(windowId);
    return w != nullptr && w->enabled && !w->destroying ? w : nullptr;
}

// The window that holds the capture gets every pointer event, wherever SDL reports it.
platform::SystemWindow* PointerWindow(Uint32 windowId, int& x, int& y) {
    platform::SystemWindow* capture = State().captureOwner;
    platform::SystemWindow* over = FindWindow(windowId);
    if (capture != nullptr && Alive(capture) && over != capture) {
        int ox = 0, oy = 0, cx = 0, cy = 0;
        if (over != nullptr) SDL_GetWindowPosition(over->sdl, &ox, &oy);
        SDL_GetWindowPosition(capture->sdl, &cx, &cy);
        x += ox - cx;
        y += oy - cy;
        return capture->enabled ? capture : nullptr;
    }
    return InputWindow(windowId);
}

void Send(platform::SystemWindow* w, platform::EventKind kind, int code = 0, int x = 0, int y = 0) {
    platform::Event event;
    event.kind = kind;
    event.code = code;
    event.x = x;
    event.y = y;
    Deliver(w, event);
}

// Whether the motion `next` may stand for `first` as well: the same window, the same buttons, and both
// inside its client area (or the window holds the capture), so that delivering only the later one
// leaves every window with the same last position and the same routing as delivering both.
bool MotionReplaces(const SDL_MouseMotionEvent& first, const SDL_MouseMotionEvent& next) {
    if (first.windowID != next.windowID || first.state != next.state || first.which != next.which)
        return false;
    platform::SystemWindow* w = FindWindow(first.windowID);
    if (w == nullptr) return false;
    if (State().captureOwner != nullptr) return State().captureOwner == w;
    const platform::Size client = ClientSize(w);
    const auto inside = [&](const SDL_MouseMotionEvent& m) {
        const int x = gw::sdl::ToEngine(m.x) - w->inset, y = gw::sdl::ToEngine(m.y) - w->inset;
        return x >= 0 && y >= 0 && x < client.width && y < client.height;
    };
    return inside(first) && inside(next);
}

// Takes the next event from SDL's queue, reading the connection only once a pass: after the loop
// found the queue empty and slept. Consecutive pointer moves that the last of them stands for
// (MotionReplaces) come as that one: the pointer is taken once a frame, at its latest position, and
// the game sees where it went, not every step on the way. UI thread.
bool TakeEvent(SDL_Event& event) {
    Backend& b = State();
    if (!b.pumped) {
        SDL_PumpEvents();
        b.pumped = true;
    }
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
        b.pumped = false;
        return false;
    }
    SDL_Event next;
    while (event.type == SDL_MOUSEMOTION &&
           SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 &&
           next.type == SDL_MOUSEMOTION && MotionReplaces(event.motion, next.motion)) {
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return true;
}

void OnPointer(const SDL_Event& e) {
    const bool motion = e.type == SDL_MOUSEMOTION;
    int x = motion ? e.motion.x : e.button.x;
    int y = motion ? e.motion.y : e.button.y;
    platform::SystemWindow* w = PointerWindow(motion ? e.motion.windowID : e.button.windowID, x, y);
    if (w == nullptr) return;
    x = gw::sdl::ToEngine(x) - w->inset;
    y = gw::sdl::ToEngine(y) - w->inset;
    const platform::Size client = ClientSize(w);
    const bool inside = x >= 0 && y >= 0 && x < client.width && y < client.height;
    // Over the frame, or outside the window without the capture, the pointer is not the window's.
    if (!inside && State().captureOwner != w) return;
    w->lastMouse = platform::Point{x, y};
    w->mouseInside = inside;
    if (motion) {
        Send(w, platform::EventKind::MouseMove, 0, x, y);
        return;
    }
    const int code = gw::sdl::MouseButtonCode(e.button.button);
    if (code == 0) return;
    Send(w, e.type == SDL_MOUSEBUTTONDOWN ? platform::EventKind::ButtonDown : platform::EventKind::ButtonUp,
         code, x, y);
}

// Keys that Windows treats as system keys (menu, window switching) never reach a window's key
// handlers, and the engine's codes are Windows' codes: Alt itself, F10, and the left Alt held with
// another key are left out.
bool IsSystemKey(const SDL_KeyboardEvent& k) {
    return k.keysym.sym == SDLK_LALT || k.keysym.sym == SDLK_F10 || (k.keysym.mod & KMOD_LALT) != 0;
}

void OnKey(const SDL_KeyboardEvent& k) {
    platform::SystemWindow* w = InputWindow(k.windowID);
    if (w == nullptr || IsSystemKey(k)) return;
    const int vk = gw::sdl::VirtualKeyFromSdl(k.keysym.sym, k.keysym.scancode);
    if (vk == 0) return;
    const bool down = k.type == SDL_KEYDOWN;
    Send(w, down ? platform::EventKind::KeyDown : platform::EventKind::KeyUp, vk);
    // Editing keys also type their control character, as Windows' key translation does; printable
    // characters arrive as text input instead.
    if (down && Alive(w)) {
        if (const int ch = gw::sdl::ControlCharacterForKey(vk)) Send(w, platform::EventKind::Char, ch);
    }
}

void OnText(const SDL_TextInputEvent& t) {
    platform::SystemWindow* w = InputWindow(t.windowID);
    if (w == nullptr) return;
    for (const char byte : gw::sdl::Utf8ToCp1252(t.text)) {
        if (!Alive(w)) return;
        Send(w, platform::EventKind::Char, static_cast<unsigned char>(byte));
    }
}

void OnWindowEvent(const SDL_WindowEvent& we) {
    platform::SystemWindow* w = FindWindow(we.windowID);
    if (w == nullptr || w->destroying) return;
    platform::Event event;
    switch (we.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // A window waiting for a modal window cannot be closed from outside; that window comes forward.
            if (!w->enabled) {
                if (platform::SystemWindow* child = ModalChildOf(w)) platform::Activate(child);
                return;
            }
            HandleCloseRequest(w);
            return;
        case SDL_WINDOWEVENT_EXPOSED: {
            const platform::Size client = ClientSize(w);
            event.kind = platform::EventKind::Paint;
            event.rect = platform::IntRect{0, 0, client.width, client.height};
            Deliver(w, event);
            RefreshWindow(w);  // the frame, and whatever the engine did not repaint
            return;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            ResizeShadow(w);
            event.kind = platform::EventKind::Size;
            Deliver(w, event);
            event.kind = platform::EventKind::Paint;
            event.rect = platform::IntRect{0, 0, ClientSize(w).width, ClientSize(w).height};
            Deliver(w, event);
            RefreshWindow(w);
            return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            event.kind = platform::EventKind::Size;
            event.normal = we.event == SDL_WINDOWEVENT_RESTORED;
            Deliver(w, event);
            return;
        case SDL_WINDOWEVENT_ENTER:
            w->mouseInside = true;
            return;
        case SDL_WINDOWEVENT_LEAVE:
            w->mouseInside = false;
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!w->enabled) {
                if (platform::SystemWindow* child = ModalChildOf(w)) platform::Activate(child);
            }
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Leaving the program ends a capture, so a drag cannot stay stuck on a window in the back.
            if (State().captureOwner == w) platform::ReleaseMouse();
            return;
        default:
            return;
    }
}

}  // namespace

void DispatchSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnPointer(e);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(e.key);
            return;
        case SDL_TEXTINPUT:
            OnText(e.text);
            return;
        case SDL_WINDOWEVENT:
            OnWindowEvent(e.window);
            return;
        case SDL_SYSWMEVENT:
            LoseWindow(DestroyedNativeWindow(e.syswm.msg));
            return;
        default:
            return;  // SDL's own quit event included: closing is the windows' affair
    }
}

bool RunMailbox() {
    Backend& b = State();
    bool any = false;
    if (b.flushQueued.exchange(false)) {
        FlushPending();
        any = true;
    }
    std::vector<platform::SystemWindow*> closes;
    {
        std::lock_guard lock(b.mutex);
        closes.swap(b.closeRequests);
    }
    // Records are never freed, so a request for a window destroyed since is a harmless no-op.
    for (platform::SystemWindow* w : closes) HandleCloseRequest(w);
    any = any || !closes.empty();
    if (b.wakePosted.exchange(false)) any = true;
    return any;
}

}  // namespace gw::sdl

namespace gw::platform {

using namespace gw::sdl;

bool PumpEvent(int& exitCode) {
    Backend& b = State();
    for (;;) {
        if (b.quitPosted.exchange(false)) {
            exitCode = b.quitCode;
            return false;
        }
        // A lost display ends the loop at once, after the windows have heard their close.
        if (EndForLostDisplay()) {
            exitCode = 1;
            return false;
        }
        if (!EnsureVideo()) {
            // Without a display no event can ever come; a posted quit is the only way out.
            SDL_Delay(10);
            return true;
        }
        ForgetDestroyedWindows();
        // What waits in the mailbox makes a pass, or a quit signal, or one SDL event, or a window lost.
        if (RunMailbox() || RunQuitSignal()) return true;
        SDL_Event event;
        if (TakeEvent(event)) {
            DispatchSdlEvent(event);
            DestroyRetiredWindows();
            return true;
        }
        // Only once SDL has taken every event the server sent: a window destroyed from outside has then
        // been seen unmapped, and destroying its SDL window does not wait for an unmap that never comes.
        if (RunLostWindows()) return true;
        // The frame thread measures the mouse speed from the cursor read here, once a pass, after the
        // pass's events moved it.
        NoteCursor();
        WaitForInput();
    }
}

void PostQuit(int exitCode) {
    Backend& b = State();
    b.quitCode = exitCode;
    b.quitPosted = true;
    WakeUiThread();
}

void WakeEventLoop() {
    State().wakePosted = true;
    WakeUiThread();
}

}  // namespace gw::platform
