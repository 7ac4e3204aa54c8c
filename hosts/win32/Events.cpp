// The window procedure of the "Engine Window" class, which turns system messages into engine events,
// and the UI thread's message loop with its quit and wake-up messages.
#include "Win32Backend.h"

#include <windowsx.h>

#include <vector>

namespace gw::win32 {
namespace {

// Hands the event to the engine object attached to the window; Default when none is attached.
platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event) {
    const platform::EventHandler handler = window ? window->handler.load() : nullptr;
    void* target = window ? window->target.load() : nullptr;
    if (!handler || !target) return platform::Reply::Default;
    return handler(target, event);
}

platform::Event PointerEvent(platform::EventKind kind, int code, LPARAM lParam) {
    platform::Event event;
    event.kind = kind;
    event.code = code;
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    return event;
}

platform::Event KeyEvent(platform::EventKind kind, WPARAM wParam) {
    platform::Event event;
    event.kind = kind;
    event.code = static_cast<int>(wParam);
    return event;
}

// An owned window whose owner is disabled keeps the owner directly below itself.
void KeepOwnerBelow(HWND hwnd, const WINDOWPOS& change) {
    const HWND owner = GetWindow(hwnd, GW_OWNER);
    if (!owner || !IsWindow(owner) || IsWindowEnabled(owner)) return;
    if (change.hwnd == owner || (change.flags & SWP_NOZORDER) || change.hwndInsertAfter != hwnd) return;
    SetWindowPos(owner, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
}

LRESULT Answer(platform::Reply reply, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return reply == platform::Reply::Consumed ? 0 : DefWindowProcA(hwnd, message, wParam, lParam);
}

// Closes the window that owns `hwnd` (or that window itself) as from outside, once.
void CloseTopWindow(HWND hwnd) {
    const HWND top = GetAncestor(hwnd, GA_ROOTOWNER);
    platform::SystemWindow* record = RecordOf(top ? top : hwnd);
    if (!record || record->destroying || record->closedForQuit.exchange(true)) return;
    SendMessageA(record->hwnd, WM_CLOSE, 0, 0);
}

void CloseTopWindowForSession(HWND hwnd) {
    CloseTopWindow(hwnd);
    platform::WakeEventLoop();
}

std::atomic<int> gConsoleEvents{0};

}  // namespace

void CloseTopWindowsForQuit() {
    std::vector<HWND> tops;
    {
        BackendLock lock;
        for (const auto& record : State().windows)
            if (!record->destroyed && !record->destroying && !GetWindow(record->hwnd, GW_OWNER))
                tops.push_back(record->hwnd);
    }
    for (HWND hwnd : tops) CloseTopWindow(hwnd);
}

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (gConsoleEvents.fetch_add(1) != 0) return FALSE;  // the second: the system's default, an end at once
    if (const DWORD ui = State().uiThread) PostThreadMessageA(ui, kQuitFromOutsideMessage, 0, 0);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process when this returns: the program ends itself meanwhile, and the
        // system's own limit (about five seconds) is not waited out.
        Sleep(4000);
    }
    return TRUE;
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The record made by CreateSystemWindow arrives as the creation parameter.
        auto* window =
            static_cast<platform::SystemWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (window) {
            window->hwnd = hwnd;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    auto* window = reinterpret_cast<platform::SystemWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!window || window->hwnd != hwnd) return DefWindowProcA(hwnd, message, wParam, lParam);

    platform::Event event;
    switch (message) {
        case WM_DESTROY: {
            window->destroying = true;
            event.kind = platform::EventKind::Destroy;
            Deliver(window, event);
            return 0;
        }
        case WM_NCDESTROY:
            window->destroyed = true;
            window->handler = nullptr;
            window->target = nullptr;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_SIZE:
            event.kind = platform::EventKind::Size;
            event.normal = wParam == SIZE_RESTORED;
            return Answer(Deliver(window, event), hwnd, message, wParam, lParam);
        case WM_PAINT: {
            if (!window->handler.load()) break;
            // The region is validated before the engine presents, so that the window's drawing context
            // is never clipped to a paint region while the frame thread presents through it.
            RECT dirty{};
            GetUpdateRect(hwnd, &dirty, FALSE);
            ValidateRect(hwnd, nullptr);
            event.kind = platform::EventKind::Paint;
            event.rect = {dirty.left, dirty.top, dirty.right, dirty.bottom};
            Deliver(window, event);
            return 0;
        }
        case WM_CLOSE:
            event.kind = platform::EventKind::Close;
            return Answer(Deliver(window, event), hwnd, message, wParam, lParam);
        case WM_GETMINMAXINFO:
            if (window->styleFlags & platform::kStyleFixedSize) {
                auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
                limits->ptMaxSize = {window->requestedWidth, window->requestedHeight};
                return 0;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            KeepOwnerBelow(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
            break;
        case WM_NCHITTEST: {
            const LRESULT standard = DefWindowProcA(hwnd, message, wParam, lParam);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            event.kind = platform::EventKind::HitTest;
            event.x = p.x;
            event.y = p.y;
            return Deliver(window, event) == platform::Reply::Caption ? HTCAPTION : standard;
        }
        case WM_KEYDOWN:
            return Answer(Deliver(window, KeyEvent(platform::EventKind::KeyDown, wParam)), hwnd, message,
                          wParam, lParam);
        case WM_KEYUP:
            return Answer(Deliver(window, KeyEvent(platform::EventKind::KeyUp, wParam)), hwnd, message,
                          wParam, lParam);
        case WM_CHAR:
            return Answer(Deliver(window, KeyEvent(platform::EventKind::Char, wParam & 0xFF)), hwnd, message,
                          wParam, lParam);
        case WM_MOUSEMOVE:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::MouseMove, 0, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_LBUTTONDOWN:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::ButtonDown, 1, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_LBUTTONUP:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::ButtonUp, 1, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_RBUTTONDOWN:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::ButtonDown, 2, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_RBUTTONUP:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::ButtonUp, 2, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_MBUTTONDOWN:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::ButtonDown, 4, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_MBUTTONUP:
            return Answer(Deliver(window, PointerEvent(platform::EventKind::ButtonUp, 4, lParam)), hwnd,
                          message, wParam, lParam);
        case WM_QUERYENDSESSION:
            // The session ends (logout, shutdown): the game closes as from outside, saving progress, and
            // the loop is woken so that the program has ended before the session does.
            CloseTopWindowForSession(hwnd);
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) CloseTopWindowForSession(hwnd);
            return 0;
        case WM_CAPTURECHANGED:
            event.kind = platform::EventKind::CaptureChanged;
            return Answer(Deliver(window, event), hwnd, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace gw::win32

namespace gw::platform {

using namespace gw::win32;

bool PumpEvent(int& exitCode) {
    NoteUiThread();
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
        exitCode = static_cast<int>(msg.wParam);
        return false;
    }
    if (got == -1) {  // the queue cannot be read: end like a quit with a failure code
        exitCode = 1;
        return false;
    }
    if (!msg.hwnd && msg.message == kQuitFromOutsideMessage) State().quitFromOutside = true;
    TranslateMessage(&msg);  // key presses produce character messages
    DispatchMessageA(&msg);  // thread messages (wake-ups) have no window and go nowhere
    // After a console close every top window closes, the game's after the intro's too.
    if (State().quitFromOutside) CloseTopWindowsForQuit();
    return true;
}

void PostQuit(int exitCode) {
    const DWORD ui = State().uiThread;
    if (ui == 0 || ui == GetCurrentThreadId())
        PostQuitMessage(exitCode);
    else
        PostThreadMessageA(ui, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

void WakeEventLoop() {
    if (const DWORD ui = State().uiThread) PostThreadMessageA(ui, WM_NULL, 0, 0);
}

}  // namespace gw::platform
