// The Win32 backend's own state: system window records and the process-wide backend object.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <vfw.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace gw::platform {

// One system window. Records are kept until the process ends, so a handle the engine still holds
// after the window was destroyed stays safe to ask about (SystemWindowExists).
struct SystemWindow {
    HWND hwnd = nullptr;
    HDC dc = nullptr;  // the window's private drawing context (class style CS_OWNDC), taken once
    std::uint32_t styleFlags = 0;
    int requestedWidth = 0;  // outer size asked for; the zoomed size of a fixed-size window
    int requestedHeight = 0;
    std::atomic<bool> destroying{false};  // its destroy message has arrived
    std::atomic<bool> destroyed{false};   // the system window is gone
    // The engine object; read by the window procedure on the UI thread, written there or under the
    // engine lock.
    std::atomic<bool> closedForQuit{false};  // an end of the session or a console close has closed it
    std::atomic<EventHandler> handler{nullptr};
    std::atomic<void*> target{nullptr};
    // Presentation: the DrawDib handle and the buffer it was prepared for (engine lock).
    HDRAWDIB drawDib = nullptr;
    BackBuffer* presented = nullptr;
};

// Whether the window takes input (the engine keeps its own disabled flag and never asks).
bool IsEnabled(WindowHandle window);

}  // namespace gw::platform

namespace gw::win32 {

// A back buffer's system side: the DIB section selected into a memory drawing context.
struct BufferSystem {
    // The 40-byte header followed by a 256-entry colour table that stays zero (1064 bytes).
    struct Info {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    HBITMAP bitmap = nullptr;
    HDC memoryDc = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    platform::SystemWindow* window = nullptr;
};

struct Backend {
    CRITICAL_SECTION mutex;  // guards `windows` and `uiThread`
    std::vector<std::unique_ptr<platform::SystemWindow>> windows;
    std::atomic<DWORD> uiThread{0};
    std::atomic<bool> classRegistered{false};
    std::atomic<bool> quitFromOutside{false};  // a console close asked every window to close
    std::atomic<unsigned> screenCopies{0};     // copies to a window's screen so far: one per presented frame
    HINSTANCE instance = nullptr;

    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
};

Backend& State();

// Holds Backend::mutex for a scope.
class BackendLock {
public:
    BackendLock() { EnterCriticalSection(&State().mutex); }
    ~BackendLock() { LeaveCriticalSection(&State().mutex); }
    BackendLock(const BackendLock&) = delete;
    BackendLock& operator=(const BackendLock&) = delete;
};

inline constexpr const char kWindowClass[] = "Engine Window";

// The window procedure of the "Engine Window" class (Events.cpp).
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The record attached to a system window of this program, or null.
platform::SystemWindow* RecordOf(HWND hwnd);

// Records the calling thread as the UI thread if none is recorded yet (and, the first time, installs the
// console control handler).
void NoteUiThread();

// The thread message that asks the UI thread to close every top window as from outside (a console
// close, Ctrl+C, a logoff or shutdown seen by the console).
inline constexpr UINT kQuitFromOutsideMessage = WM_APP + 1;
// Closes every window that no other window owns as a close from outside (WM_CLOSE, which a window of
// the game answers as the window manager's close): the game saves progress and asks to end. Each
// window once. UI thread.
void CloseTopWindowsForQuit();
// The console control handler: the first event asks the UI thread to close the windows as from outside
// and, for a console close, logoff or shutdown, gives it time before the system ends the process; the
// second lets the system end the process at once. Any thread (the system calls it on one of its own).
BOOL WINAPI OnConsoleControl(DWORD event);

// The Win32 window style for the engine's style flags: a popup with title bar, system menu, sizing
// border and minimise and zoom boxes, less what the flags take away.
DWORD WindowStyleFor(std::uint32_t styleFlags);

// Whether the shell may open the target: web addresses (http, https) and local web pages (.html, .htm);
// programs, scripts and every other kind of file are refused (Services.cpp).
bool IsOpenableTarget(std::string_view target);

}  // namespace gw::win32
