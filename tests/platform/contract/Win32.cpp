// The contract suite's hook for the Win32 backend under Wine: the system's cursor moved and the button,
// key and character messages the system posts, the thread's message queue pumped, and the window's
// pixels read back through its own drawing context.
#include "hosts/win32/Win32Backend.h"

#include <windowsx.h>

#include "Contract.h"

namespace gw::contract {

namespace {

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Dispatches what the system sends until the pointer's move to client (x, y) has reached the window;
// false when none came within `ms`.
bool TakeSystemMove(HWND hwnd, int x, int y, DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd && GET_X_LPARAM(msg.lParam) == x &&
                GET_Y_LPARAM(msg.lParam) == y)
                return true;
        }
        Sleep(2);
    } while (GetTickCount() - start < ms);
    return false;
}

// Puts the system's cursor on client point (x, y), as the user's hand does: the backend reads the
// cursor from the system, as the game's tick does. Moving it makes the system send its own move;
// true once that arrived, false when the cursor was there already or no move came.
bool PlaceCursor(gp::WindowHandle w, int x, int y) {
    POINT p{x, y}, now{};
    ClientToScreen(w->hwnd, &p);
    if (GetCursorPos(&now) && now.x == p.x && now.y == p.y) return false;
    SetCursorPos(p.x, p.y);
    return TakeSystemMove(w->hwnd, x, y, 500);
}

}  // namespace

std::string Unsupported(Duty duty) {
    switch (duty) {
        case Duty::DisabledInput:
            return "Windows holds back the input of a disabled window before any message exists; the "
                   "messages a test can post reach the window whatever its state";
        case Duty::FarPointer:
            return "a Windows pointer message carries 16-bit signed positions";
        default:
            return "";
    }
}

void Reset() {}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void UserMoves(gp::WindowHandle w, int x, int y) {
    if (!PlaceCursor(w, x, y)) PostMessageA(w->hwnd, WM_MOUSEMOVE, 0, At(x, y));
}

void UserPresses(gp::WindowHandle w, int button, int x, int y) {
    const UINT message = button == 1 ? WM_LBUTTONDOWN : button == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    const WPARAM held = button == 1 ? MK_LBUTTON : button == 2 ? MK_RBUTTON : MK_MBUTTON;
    PlaceCursor(w, x, y);
    PostMessageA(w->hwnd, message, held, At(x, y));
}

void UserReleases(gp::WindowHandle w, int button, int x, int y) {
    const UINT message = button == 1 ? WM_LBUTTONUP : button == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
    PlaceCursor(w, x, y);
    PostMessageA(w->hwnd, message, 0, At(x, y));
}

void UserKey(gp::WindowHandle w, int virtualKey, bool down) {
    PostMessageA(w->hwnd, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey),
                 down ? 1 : 0xC0000001);
}

void UserTypes(gp::WindowHandle w, std::uint8_t ch) { PostMessageA(w->hwnd, WM_CHAR, ch, 1); }

bool UserCloses(gp::WindowHandle w) {
    PostMessageA(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

std::uint32_t ShownRgb(gp::WindowHandle w, int x, int y) {
    GdiFlush();
    const HDC dc = GetDC(w->hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w->hwnd, dc);
    return (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

std::string ShownCaption(gp::WindowHandle w) {
    char text[256] = {};
    GetWindowTextA(w->hwnd, text, sizeof text);
    return text;
}

bool SystemDragsAt(gp::WindowHandle w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w->hwnd, &p);
    return SendMessageA(w->hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTCAPTION;
}

}  // namespace gw::contract
