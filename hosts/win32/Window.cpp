// Win32 system windows: the "Engine Window" class, popup creation with owners, placement, stacking,
// enabling, captions, the screen, the cursor and the mouse capture.
#include "Win32Backend.h"

#include <mmsystem.h>

namespace gw::win32 {

Backend::Backend() {
    InitializeCriticalSection(&mutex);
    instance = GetModuleHandleA(nullptr);
    // One-millisecond timer resolution, so that the frame thread's waits keep 40 and 50 frames a second.
    timeBeginPeriod(1);
}

Backend::~Backend() {
    timeEndPeriod(1);
    DeleteCriticalSection(&mutex);
}

Backend& State() {
    // Never destroyed: the system still sends messages to this program's windows and calls its
    // console handler while the process ends, after static objects are gone, and the backend's lock
    // must still be there for them. The system resets the timer resolution when the process ends.
    static Backend& backend = *new Backend;
    return backend;
}

void NoteUiThread() {
    DWORD expected = 0;
    if (State().uiThread.compare_exchange_strong(expected, GetCurrentThreadId()))
        SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

platform::SystemWindow* RecordOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    BackendLock lock;
    for (const auto& record : State().windows)
        if (record->hwnd == hwnd && !record->destroyed) return record.get();
    return nullptr;
}

DWORD WindowStyleFor(std::uint32_t flags) {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (flags & platform::kStyleBorderless) style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
    if (flags & platform::kStyleFixedSize) style &= ~static_cast<DWORD>(WS_THICKFRAME);
    if (flags & platform::kStyleThinFrame)
        style |= (flags & platform::kStyleBorderless) ? WS_DLGFRAME : WS_BORDER;
    return style;
}

namespace {

// Registers the window class once per process. Whether it is registered is asked of this process's
// own classes: a window of the class found on the desktop may belong to another running copy of the
// program, whose class this process cannot use. The class background is a solid brush in the
// background colour of the first window.
void RegisterWindowClass(std::uint32_t background) {
    Backend& s = State();
    if (s.classRegistered) return;
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExA(s.instance, kWindowClass, &existing)) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = WindowProcedure;
        wc.hInstance = s.instance;
        wc.hIcon = LoadIconA(s.instance, "LARGEICON");
        wc.hIconSm =
            static_cast<HICON>(LoadImageA(s.instance, "SMALLICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        if (!wc.hIconSm) wc.hIconSm = LoadIconA(s.instance, "SMALLICON");
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = CreateSolidBrush(static_cast<COLORREF>(background & 0xFFFFFF));
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassExA(&wc)) return;  // tried again with the next window
    }
    s.classRegistered = true;
}

HWND HwndOf(platform::WindowHandle window) { return window && !window->destroyed ? window->hwnd : nullptr; }

}  // namespace
}  // namespace gw::win32

namespace gw::platform {

using namespace gw::win32;

WindowHandle CreateSystemWindow(const WindowSpec& spec) {
    NoteUiThread();
    RegisterWindowClass(spec.background);

    auto record = std::make_unique<SystemWindow>();
    record->styleFlags = spec.styleFlags;
    record->requestedWidth = spec.outerWidth;
    record->requestedHeight = spec.outerHeight;
    SystemWindow* window = record.get();
    {
        BackendLock lock;
        State().windows.push_back(std::move(record));
    }
    // The record reaches the window procedure with the creation message, before any other message.
    const HWND hwnd = CreateWindowExA(
        0, kWindowClass, spec.caption ? spec.caption : "", WindowStyleFor(spec.styleFlags), 0, 0,
        spec.outerWidth, spec.outerHeight, win32::HwndOf(spec.owner), nullptr, State().instance, window);
    if (!hwnd) {
        window->destroyed = true;
        return nullptr;
    }
    window->dc = GetDC(hwnd);
    return window;
}

bool SystemWindowExists(WindowHandle window) {
    // A window inside its destroy message is already on its way out: a close request would destroy
    // it a second time.
    return window && !window->destroying && !window->destroyed && IsWindow(window->hwnd);
}

void AttachTarget(WindowHandle window, EventHandler handler, void* target) {
    if (!window) return;
    window->target = handler ? target : nullptr;
    window->handler = target ? handler : nullptr;
}

void CloseSystemWindow(WindowHandle window) {
    if (SystemWindowExists(window)) SendMessageA(window->hwnd, WM_CLOSE, 0, 0);
}

void PostCloseRequest(WindowHandle window) {
    if (const HWND hwnd = win32::HwndOf(window)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

Size ClientSize(WindowHandle window) {
    RECT r{};
    if (const HWND hwnd = win32::HwndOf(window); !hwnd || !GetClientRect(hwnd, &r)) return {};
    return {r.right - r.left, r.bottom - r.top};
}

IntRect OuterRect(WindowHandle window) {
    RECT r{};
    if (const HWND hwnd = win32::HwndOf(window); !hwnd || !GetWindowRect(hwnd, &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

void ShowSystemWindow(WindowHandle window) {
    if (const HWND hwnd = win32::HwndOf(window)) ShowWindow(hwnd, SW_SHOW);
}

void SetMinimised(WindowHandle window, bool minimised) {
    if (const HWND hwnd = win32::HwndOf(window)) ShowWindow(hwnd, minimised ? SW_MINIMIZE : SW_RESTORE);
}

bool MoveSystemWindow(WindowHandle window, int x, int y) {
    const HWND hwnd = win32::HwndOf(window);
    return hwnd && SetWindowPos(hwnd, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
}

void StackBelow(WindowHandle lower, WindowHandle upper) {
    const HWND low = win32::HwndOf(lower), up = win32::HwndOf(upper);
    if (low && up)
        SetWindowPos(low, up, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
}

void SetEnabled(WindowHandle window, bool enabled) {
    if (const HWND hwnd = win32::HwndOf(window)) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

bool IsEnabled(WindowHandle window) {
    const HWND hwnd = win32::HwndOf(window);
    return hwnd && IsWindowEnabled(hwnd);
}

void Activate(WindowHandle window) {
    if (const HWND hwnd = win32::HwndOf(window)) SetActiveWindow(hwnd);
}

bool SetCaptionText(WindowHandle window, const char* text, unsigned timeoutMs) {
    const HWND hwnd = win32::HwndOf(window);
    if (!hwnd) return false;
    DWORD_PTR result = 0;
    // Bounded: the frame thread may call this while the UI thread waits for the engine lock.
    return SendMessageTimeoutA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""),
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

Size ScreenSize() {
    const HDC screen = GetDC(nullptr);
    if (!screen) return {1024, 768};
    const Size size{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
    return size;
}

bool DisplayAvailable() { return true; }

Point CursorPosition(WindowHandle window) {
    POINT p{};
    const HWND hwnd = win32::HwndOf(window);
    if (!hwnd || !GetCursorPos(&p) || !ScreenToClient(hwnd, &p)) return {};
    return {p.x, p.y};
}

void CaptureMouse(WindowHandle window) {
    if (const HWND hwnd = win32::HwndOf(window)) SetCapture(hwnd);
}

void ReleaseMouse() { ReleaseCapture(); }

WindowHandle MouseCaptureOwner() { return RecordOf(GetCapture()); }

}  // namespace gw::platform
