// Test-facing controls of the headless backend: scripted input, a settable clock and screen, and records.
#pragma once

// The headless backend keeps system windows in memory. Nothing happens on its own: tests queue input
// with the functions below and dispatch it (DispatchPending, or the program's own PumpEvent loop), set
// the clock, and read back what the engine presented, played, opened and showed.
//
// Frames of the system windows: a borderless window (style 1) has no frame, with the thin-frame flag
// (1 | 4) a 3-pixel dialog frame on every side (800 x 600 outer gives 794 x 594 client); a window with
// a title bar has a 20-pixel title bar above a border of 4 pixels (1 pixel with the fixed-size flag 2),
// plus 1 pixel with the thin-frame flag.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace gw::headless {

using platform::WindowHandle;

// ---- Settings ----
void SetScreenSize(int width, int height);  // 1024 x 768 at start
// The clock starts at 0 and moves only when told to, unless the real clock is chosen.
void SetClock(std::uint32_t ms);
void AdvanceClock(std::uint32_t ms);
void UseRealClock(bool real);
// How long a played wave keeps the sound busy, in clock milliseconds (0 at start: never busy).
void SetWaveDuration(std::uint32_t ms);
void SetDataFolder(const std::string& folder);   // ends in '/'; default: "data/" beside the program
void SetStateFolder(const std::string& folder);  // ends in '/'; default: the per-user data folder
// Makes CreateSystemWindow fail (return null) while set.
void FailWindowCreation(bool fail);

// ---- Scripted input (queued; positions in client pixels) ----
// Mouse events also move the cursor to the given point.
void MouseMove(WindowHandle window, int x, int y);
void ButtonDown(WindowHandle window, int code, int x, int y);  // code 1 left, 2 right, 4 middle
void ButtonUp(WindowHandle window, int code, int x, int y);
void KeyDown(WindowHandle window, int virtualKey);
void KeyUp(WindowHandle window, int virtualKey);
void Char(WindowHandle window, std::uint8_t ch);
void CloseRequest(WindowHandle window);    // as if the user closed the window
void DestroyRequest(WindowHandle window);  // the system destroys the window (and those it owns)
void Paint(WindowHandle window, platform::IntRect rect);
// Puts the cursor at a client position of the window (without an event).
void SetCursor(WindowHandle window, int x, int y);

// Dispatches queued events until the queue is empty or the quit message is reached; returns the
// number of events dispatched. The quit message stays queued for PumpEvent (see QuitPosted).
int DispatchPending();
bool QuitPosted(int* exitCode = nullptr);
// Asks the window's handler what lies at client point (x, y), as the system does before a drag.
platform::Reply HitTest(WindowHandle window, int x, int y);

// ---- Window state ----
struct WindowInfo {
    bool exists = false;
    bool shown = false;
    bool enabled = true;
    bool minimised = false;
    bool attached = false;  // an engine object receives its events
    std::string caption;
    std::uint32_t styleFlags = 0;
    std::uint32_t background = 0;
    WindowHandle owner = nullptr;
    platform::IntRect outer;  // screen pixels
    platform::Size client;
};
WindowInfo Info(WindowHandle window);
// Existing windows, front to back.
std::vector<WindowHandle> StackingOrder();
WindowHandle ActiveWindow();
// Every window ever made, in creation order (destroyed ones included; a destroyed window keeps only its
// small record, for tests to ask about).
std::vector<WindowHandle> AllWindows();
// The window entries the backend walks when it looks for windows: the existing ones.
std::size_t LiveWindowEntries();

// ---- Records ----
struct PresentRecord {
    WindowHandle window = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    std::uint64_t call =
        0;  // the PresentFrame call that carried it, counted from 1; rects of one frame share it
};
const std::vector<PresentRecord> PresentLog();
void ClearPresentLog();
// PresentFrame calls since the program started (ClearPresentLog leaves the count alone).
std::uint64_t PresentCalls();
// Whether presents are logged (true at start); benchmarks turn it off so the log does not grow.
void KeepPresentLog(bool keep);
// The window's back buffer (null before the engine made one), and what has been presented of it:
// 0x00RRGGBB of the client pixel as last presented (0 where nothing was presented).
platform::BackBuffer* BackBufferOf(WindowHandle window);
std::uint32_t ScreenPixel(WindowHandle window, int x, int y);

std::vector<std::string> WavesPlayed();
struct ShellRecord {
    std::string target;
    bool maximised = false;
};
std::vector<ShellRecord> ShellOpens();
struct MessageBoxRecord {
    std::string text;
    std::string caption;
};
std::vector<MessageBoxRecord> MessageBoxes();
// Where HttpPost sends: the handler gets each request (address, content type, body) and must call
// `done` once, from a thread of its own as the contract asks. None (the default): nothing is sent and
// done(0, "") runs at once. A test hands its requests to a real server this way.
using PostHandler = std::function<void(std::string address, std::string contentType, std::string body,
                                       platform::PostDone done)>;
void SetPostHandler(PostHandler handler);
// Empties every record and the event queue (windows stay as they are).
void ClearRecords();

}  // namespace gw::headless
