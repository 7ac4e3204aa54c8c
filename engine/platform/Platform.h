// The contract between the engine and a windowing system: every service the engine asks of a backend.
#pragma once

// The engine draws everything itself into 24-bit back buffers; a backend only makes system windows,
// delivers their events, presents rectangles of a back buffer, measures and draws text, and offers the
// clock, sound, shell, message box and file locations below. Exactly one backend (headless, SDL, Win32)
// is linked into a program; each defines every function declared here. Nothing here is virtual.
//
// Threads. The user-interface thread is the thread that runs the event loop (PumpEvent). The frame
// thread is the engine's background thread. Threads, the engine lock and the stop event are standard
// C++ (std::thread, std::recursive_mutex, std::condition_variable) and need no entry here. Every call
// the frame thread makes (Present, SetCaptionText, PostCloseRequest, the text calls) is made with the
// engine lock held; a backend whose system calls belong to the user-interface thread queues such calls
// and carries them out there. Entries marked "UI thread" are only called on the user-interface thread.
//
// Scheduling. Nothing here runs a loop of its own except PumpEvent, which handles one event per call,
// so a scheduler that cannot block (a browser) can drive the same engine: the start-up code runs after
// every dispatched event and one frame pass (FramePass in engine/Oframe.h) runs from any timer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct OTextStyle;  // engine/Otextstyle.h

namespace gw::platform {

// A system window; each backend defines the structure. Handles stay valid until the window is
// destroyed (SystemWindowExists tells afterwards; a destroyed handle is never reused while the engine
// may still hold it).
struct SystemWindow;
using WindowHandle = SystemWindow*;

struct Size {
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// Pixel rectangle; right and bottom are exclusive.
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// ---- Events -----------------------------------------------------------------------------------------

enum class EventKind : std::uint8_t {
    Destroy,         // the system window is being destroyed (after the windows it owns)
    Size,            // the client size changed; `normal` is false while minimised or zoomed
    Paint,           // part of the client area needs repainting: `rect`
    Close,           // a close request (user, PostCloseRequest or CloseSystemWindow)
    HitTest,         // which part of the window is at client point (x, y)? answer Reply::Caption to drag
    KeyDown,         // `code` = virtual-key code (9 Tab, 13 Enter, 0x70 F1 ...), backends map their keys
    KeyUp,           //   to these numbers
    Char,            // `code` = the typed character as one Windows-1252 byte
    MouseMove,       // client position (x, y); negative or beyond the client area while captured
    ButtonDown,      // `code` = 1 left, 2 right, 4 middle; client position (x, y)
    ButtonUp,
    CaptureChanged,  // this window lost the system mouse capture (released or taken by another)
};

struct Event {
    EventKind kind = EventKind::Paint;
    int code = 0;
    int x = 0;
    int y = 0;
    bool normal = true;
    IntRect rect;
};

// The engine's answer to an event.
enum class Reply : std::uint8_t {
    Default,   // let the system do its default handling (for Close: allow it, destroying the window)
    Consumed,  // the engine handled it; for Close: the close is refused and the window stays
    Caption,   // HitTest only: the point is a title bar, so the user may drag the window by it
};

// Receives the events of the windows it is attached to. Called on the UI thread; the engine takes
// its lock inside.
using EventHandler = Reply (*)(void* target, const Event& event);

// ---- System windows (UI thread unless noted) --------------------------------------------------------
//
// Duties a backend carries out on its own, without asking the engine: the window's icon and arrow
// cursor; keeping an owned window above its owner (also when the disabled owner is clicked); with
// kStyleFixedSize, giving the window its outer size when the system zooms it to full size; repainting
// from the back buffer when the system asks (deliver a Paint event, or present the whole client area).

// Style flags of the engine's creation settings, passed through unchanged.
inline constexpr std::uint32_t kStyleBorderless = 1;  // no title bar, no system menu
inline constexpr std::uint32_t kStyleFixedSize = 2;   // no sizing border; zoomed size = requested size
inline constexpr std::uint32_t kStyleThinFrame = 4;   // a 3-pixel dialog frame with 1, else a 1-pixel border

struct WindowSpec {
    int outerWidth = 800;
    int outerHeight = 600;
    const char* caption = "";
    std::uint32_t styleFlags = kStyleThinFrame;
    std::uint32_t background = 0;  // 0x00BBGGRR, the colour the system fills the window with
    WindowHandle owner = nullptr;  // an owned window stays above its owner and dies with it
};

// Makes a system window at screen position (0, 0) with the given outer size, not yet shown. The
// first call also does any one-time registration (window class, icons, cursor). Returns null when the
// window cannot be made.
WindowHandle CreateSystemWindow(const WindowSpec& spec);

// True while the window exists (it has not been destroyed). Any thread.
bool SystemWindowExists(WindowHandle window);

// Attaches the engine object `target` and its handler to the window; null detaches. A window without
// a target gets default handling for every event (a close destroys it).
void AttachTarget(WindowHandle window, EventHandler handler, void* target);

// Sends a close request and handles it before returning: the handler's reply decides, and a detached
// window is simply destroyed. Destroying a window first destroys the windows it owns, delivering
// their Destroy events.
void CloseSystemWindow(WindowHandle window);

// Queues a close request, handled later by PumpEvent like a user's close. Any thread.
void PostCloseRequest(WindowHandle window);

Size ClientSize(WindowHandle window);
IntRect OuterRect(WindowHandle window);  // in screen pixels

void ShowSystemWindow(WindowHandle window);
void SetMinimised(WindowHandle window, bool minimised);  // false restores
// Moves the top-left corner to screen (x, y), keeping the size, in the normal (not topmost) layer.
bool MoveSystemWindow(WindowHandle window, int x, int y);
// Restacks `lower` directly below `upper`, without moving, sizing or activating it.
void StackBelow(WindowHandle lower, WindowHandle upper);

// A disabled window receives no input events from the system; disabling the window that holds the
// mouse capture releases the capture (the window hears CaptureChanged before SetEnabled returns).
// Activation brings a window to the front and gives it the keyboard.
void SetEnabled(WindowHandle window, bool enabled);
bool IsEnabled(WindowHandle window);
void Activate(WindowHandle window);

// Sets the caption, waiting at most `timeoutMs` for the UI thread if called from another thread;
// returns false when it gave up. Any thread.
bool SetCaptionText(WindowHandle window, const char* text, unsigned timeoutMs);

// ---- Screen, cursor and capture (UI thread) ---------------------------------------------------------

Size ScreenSize();                          // any thread
Point CursorPosition(WindowHandle window);  // the cursor in the window's client coordinates
// While a window holds the capture it receives every mouse event, also outside its client area.
void CaptureMouse(WindowHandle window);
void ReleaseMouse();
WindowHandle MouseCaptureOwner();  // null when no window of this program holds it

// ---- Back buffers and presentation ------------------------------------------------------------------

// A window's off-screen picture: 24 bits per pixel (bytes blue, green, red), rows padded to 4 bytes and
// stored bottom-up, so pixel (x, y) starts at (height - 1 - y) * stride + 3 * x. The engine writes the
// pixels; the backend allocates them so that its text drawing can reach the same memory.
struct BackBuffer {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    void* system = nullptr;  // the backend's own state (drawing contexts, bitmap handle)
};

// Makes a zeroed back buffer for the window; null when it cannot. Any thread with the engine lock.
BackBuffer* CreateBackBuffer(WindowHandle window, int width, int height);
void DestroyBackBuffer(BackBuffer* buffer);

// Prepares presenting `buffer` to the window at the client size; EndPresentation undoes it. A backend
// without such preparation does nothing.
void BeginPresentation(WindowHandle window, BackBuffer& buffer, int clientWidth, int clientHeight);
void EndPresentation(WindowHandle window);

// Copies the `count` rectangles of the buffer to the same places of the window's client area, as one
// picture: whoever looks at the window (the player, a screenshot) sees all of them or none, never a
// part of a frame, and rectangles of different calls are never merged into a bounding box. The parts
// outside the buffer or the client area are left out. A redraw makes one call per frame. Any thread
// with the engine lock.
void PresentFrame(WindowHandle window, const BackBuffer& buffer, const IntRect* rects, std::size_t count);

// One rectangle (x, y, w, h) presented on its own.
inline void Present(WindowHandle window, const BackBuffer& buffer, int x, int y, int w, int h) {
    const IntRect rect{x, y, x + w, y + h};
    PresentFrame(window, buffer, &rect, 1);
}

// Completes any drawing the system still holds back (text), so the pixels are in the buffer.
void FlushDrawing(BackBuffer& buffer);

// ---- Text (any thread with the engine lock) ---------------------------------------------------------

// Extent in pixels of the whole text in the style (the first `text.size()` bytes, Windows-1252);
// false when it cannot be measured. Measuring and drawing use the same font.
bool MeasureText(BackBuffer& buffer, std::string_view text, const OTextStyle& style, Size& extent);
// Draws the text with the top-left corner of its cell at (x, y), in the style colour over what is
// there, writing only pixels inside `clip` and the buffer.
void DrawTextRun(BackBuffer& buffer, std::string_view text, const OTextStyle& style, int x, int y,
                 const IntRect& clip);

// ---- Event loop (UI thread) -------------------------------------------------------------------------

// Waits for the next event of this thread and dispatches it to its window's handler. Returns false
// when the quit message arrived, with its exit code in `exitCode`.
bool PumpEvent(int& exitCode);
// Posts the quit message to the UI thread. Any thread.
void PostQuit(int exitCode);
// Makes PumpEvent return after an empty pass, so the start-up code looks at its windows. Any thread.
void WakeEventLoop();

// ---- Clock, sound, shell, message box ---------------------------------------------------------------

// Milliseconds since an arbitrary start, wrapping after 2^32; all differences are unsigned. Any thread.
std::uint32_t ClockMs();

// Starts playing the wave file `name` (a data-folder name such as "WAV\\over.wav") without waiting. Does
// nothing while another sound of this program is playing, or when the file is missing. Any thread.
void PlayWave(const char* name);

// Opens a web address or a local file (relative to the working folder) in the user's browser, without
// any command interpreter; `maximised` asks for a window that fills the screen. UI thread.
bool ShellOpen(const char* target, bool maximised);

// A modal box with the text, the caption ("" for the system's default) and one OK button; returns when
// the user has dismissed it. UI thread.
void ShowMessageBox(const char* text, const char* caption);

// ---- Files ------------------------------------------------------------------------------------------

// The data folder beside the program (holds CLP/, SKINS/, WAV/), ending in a separator.
std::string DataFolder();
// The folder that holds state.dat, ending in a separator: beside the program on Windows, the per-user
// data folder on other systems (created when missing).
std::string StateFolder();
// The native path of a data file named as the program names it ("CLP\\def_btn.clp"): inside
// DataFolder(), with backslashes turned into the system's separator. A name that is absolute on this
// system (or holds a double backslash or a colon) is used as it stands.
std::string DataFile(std::string_view name);

}  // namespace gw::platform
