// The contract between the engine and its host's windowing system: what every host must provide, and
// apart from it the optional services that have working defaults.
#pragma once

// The engine draws everything itself into 24-bit back buffers. Every host provides the required entries:
// system windows and their rectangles, the back buffer and its presentation, event delivery, the screen,
// cursor and capture, text, the clock and the file locations. The optional services at the end (sound,
// shell open, message box, caption, minimise, restack) have working defaults in platform/defaults/
// that a host links when it has no better; one per file, listed after the host's own library. Exactly
// one host is linked into a program. Nothing here is virtual.
//
// No entry blocks. Nothing waits for the player (a message box may return before it is answered) or for
// another thread (a caption or a present made off the user-interface thread may be queued and carried
// out there). The one exception is PumpEvent, which only hosts that wait for events provide, for their
// own loop (gw::desktop::RunBlockingHost, hosts/desktop/Desktop.h); a host driven by its system's callbacks
// leaves it out.
//
// Threads. The user-interface thread is the host's own: it delivers events and runs the program's steps
// (engine/Program.h). Frames may run on another thread (the desktops' frame thread) or on the same one.
// Each entry says where it may be called: "UI thread" entries only there; "any thread" entries anywhere;
// "engine lock" entries on any thread that holds the engine lock, which is how every frame calls them.
// A host whose system calls belong to the user-interface thread queues such calls and carries them out
// there. Threads, the engine lock and the stop event are standard C++ and need no entry here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gw::platform {
struct TextStyle;  // platform/TextStyle.h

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
    Destroy,     // the system window is being destroyed (after the windows it owns)
    Size,        // the client size changed; `normal` is false while minimised or zoomed
    Paint,       // part of the client area needs repainting: `rect`
    Close,       // a close request (user, PostCloseRequest or CloseSystemWindow)
    HitTest,     // which part of the window is at client point (x, y)? answer Reply::Caption to drag
    KeyDown,     // `code` = virtual-key code (9 Tab, 13 Enter, 0x70 F1 ...), backends map their keys
    KeyUp,       //   to these numbers
    Char,        // `code` = the typed character as one Windows-1252 byte
    MouseMove,   // client position (x, y); negative or beyond the client area while captured
    ButtonDown,  // `code` = 1 left, 2 right, 4 middle; client position (x, y)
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

// ======== Required of every host ========

// ---- System windows --------------------------------------------------------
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
// window cannot be made. UI thread.
WindowHandle CreateSystemWindow(const WindowSpec& spec);

// True while the window exists (it has not been destroyed). Any thread.
bool SystemWindowExists(WindowHandle window);

// Attaches the engine object `target` and its handler to the window; null detaches. A window without
// a target gets default handling for every event (a close destroys it). UI thread, or engine lock.
void AttachTarget(WindowHandle window, EventHandler handler, void* target);

// Sends a close request and handles it before returning: the handler's reply decides, and a detached
// window is simply destroyed. Destroying a window first destroys the windows it owns, delivering
// their Destroy events. UI thread.
void CloseSystemWindow(WindowHandle window);

// Queues a close request, handled later by the host like a user's close. Any thread.
void PostCloseRequest(WindowHandle window);

Size ClientSize(WindowHandle window);    // UI thread
IntRect OuterRect(WindowHandle window);  // in screen pixels; UI thread

void ShowSystemWindow(WindowHandle window);  // UI thread
// Moves the top-left corner to screen (x, y), keeping the size, in the normal (not topmost) layer.
// UI thread.
bool MoveSystemWindow(WindowHandle window, int x, int y);

// A disabled window receives no input events from the system; disabling the window that holds the
// mouse capture releases the capture (the window hears CaptureChanged before SetEnabled returns).
// Activation brings a window to the front and gives it the keyboard.
void SetEnabled(WindowHandle window, bool enabled);  // UI thread
void Activate(WindowHandle window);                  // UI thread

// ---- Screen, cursor and capture --------------------------------------------------------------------

Size ScreenSize();  // any thread
// Whether windows can be shown at all. False when there is no display to show them on (the SDL host
// when neither DISPLAY nor WAYLAND_DISPLAY names one it can open); the host has then said so on
// standard error. UI thread.
bool DisplayAvailable();
// The cursor in the window's client coordinates, negative or beyond the client size when it is outside.
// Any thread (the game's tick reads it on the frame thread): a host whose system answers only on the
// UI thread answers elsewhere with the position it read there last.
Point CursorPosition(WindowHandle window);
// While a window holds the capture it receives every mouse event, also outside its client area.
void CaptureMouse(WindowHandle window);  // UI thread
void ReleaseMouse();                     // UI thread
WindowHandle MouseCaptureOwner();        // null when no window of this program holds it; UI thread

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

// Makes a zeroed back buffer for the window; null when it cannot. Engine lock.
BackBuffer* CreateBackBuffer(WindowHandle window, int width, int height);
void DestroyBackBuffer(BackBuffer* buffer);  // engine lock

// Prepares presenting `buffer` to the window at the client size; EndPresentation undoes it. A backend
// without such preparation does nothing. Engine lock.
void BeginPresentation(WindowHandle window, BackBuffer& buffer, int clientWidth, int clientHeight);
void EndPresentation(WindowHandle window);

// Copies the `count` rectangles of the buffer to the same places of the window's client area, as one
// picture: whoever looks at the window (the player, a screenshot) sees all of them or none, never a
// part of a frame, and rectangles of different calls are never merged into a bounding box. The parts
// outside the buffer or the client area are left out. A redraw makes one call per frame. Engine lock;
// off the UI thread the host may queue the picture for the UI thread, whole.
void PresentFrame(WindowHandle window, const BackBuffer& buffer, const IntRect* rects, std::size_t count);

// One rectangle (x, y, w, h) presented on its own.
inline void Present(WindowHandle window, const BackBuffer& buffer, int x, int y, int w, int h) {
    const IntRect rect{x, y, x + w, y + h};
    PresentFrame(window, buffer, &rect, 1);
}

// Completes any drawing the system still holds back (text), so the pixels are in the buffer. Engine lock.
void FlushDrawing(BackBuffer& buffer);

// ---- Text (engine lock) -----------------------------------------------------------------------------

// Extent in pixels of the whole text in the style (the first `text.size()` bytes, Windows-1252);
// false when it cannot be measured. Measuring and drawing use the same font.
bool MeasureText(BackBuffer& buffer, std::string_view text, const TextStyle& style, Size& extent);
// Draws the text with the top-left corner of its cell at (x, y), in the style colour over what is
// there, writing only pixels inside `clip` and the buffer.
void DrawTextRun(BackBuffer& buffer, std::string_view text, const TextStyle& style, int x, int y,
                 const IntRect& clip);

// ---- The program's end and wake-ups -----------------------------------------------------------------

// Tells the host that the program wants to quit with `exitCode`: the host ends its loop and runs the
// program's Finish (engine/Program.h). Any thread.
void PostQuit(int exitCode);
// Asks the host to run the program's AfterEvent soon, with no event to deliver (the intro ended on the
// frame thread). Any thread.
void WakeEventLoop();

// ---- Clock ------------------------------------------------------------------------------------------

// Milliseconds since an arbitrary start, wrapping after 2^32; all differences are unsigned. Any thread.
std::uint32_t ClockMs();

// ---- Files ------------------------------------------------------------------------------------------

// The data folder beside the program (holds CLP/, SKINS/, WAV/), ending in a separator. Any thread.
std::string DataFolder();
// The folder that holds state.dat, ending in a separator: beside the program on Windows, the per-user
// data folder on other systems (created when missing). Any thread.
std::string StateFolder();
// The native path of a data file named as the program names it ("CLP\\def_btn.clp"): the one rule of
// platform/DataFile.h applied to DataFolder() with the system's separator. Any thread.
std::string DataFile(std::string_view name);

// ======== Only for hosts that wait for events ========

// Waits for the next event of this thread and dispatches it to its window's handler; returns after a
// wake-up too. Returns false when the quit request arrived, with its exit code in `exitCode`. UI
// thread; only gw::desktop::RunBlockingHost (hosts/desktop/Desktop.h) calls it.
bool PumpEvent(int& exitCode);

// ======== Optional services: working defaults in platform/defaults/ ========

// Starts playing the wave file `name` (a data-folder name such as "WAV\\over.wav") without waiting. Does
// nothing while another sound of this program is playing, or when the file is missing. Any thread.
// Default: silence.
void PlayWave(const char* name);

// Opens a web address or a local file (relative to the program's folder, wherever the program was started
// from) in the user's browser, without any command interpreter; `maximised` asks for a window that fills
// the screen. True when it was handed on. UI thread. Default: nothing is opened, false.
bool ShellOpen(const char* target, bool maximised);

// Called once with the HTTP status of the answer (0 when none came: no connection, no such host, the
// time ran out) and the answer's body (at most 1 MiB of it).
using PostDone = std::function<void(int status, std::string body)>;

// Sends `body` of `contentType` by POST to the http or https address `address` and returns at once: the
// request runs on a thread of its own (never the UI thread or the frame thread; the browser's fetch on
// the page) and gives up after `timeoutMs` in all. `done` runs once, on that thread (the browser: from
// its event loop), and must not block. Any thread. Default: nothing is sent, `done(0, "")` at once.
void HttpPost(const char* address, const char* contentType, std::string body, unsigned timeoutMs,
              PostDone done);

// Shows the text with the caption ("" for the host's default) and one OK button. It may return before
// the player has dismissed it; nothing the program does afterwards depends on the answer. UI thread.
// Default: the text on standard error.
void ShowMessageBox(const char* text, const char* caption);

// Sets the caption. Off the UI thread the host may queue it for the UI thread, or wait at most
// `timeoutMs` for it; false when the caption was not set or queued. Any thread. Default: windows show
// no caption, false.
bool SetCaptionText(WindowHandle window, const char* text, unsigned timeoutMs);

// Minimises the window, or restores it with false. UI thread. Default: nothing.
void SetMinimised(WindowHandle window, bool minimised);

// Restacks `lower` directly below `upper`, without moving, sizing or activating it. UI thread. Default:
// nothing, for a host that keeps owned windows above their owners by itself.
void StackBelow(WindowHandle lower, WindowHandle upper);

}  // namespace gw::platform
