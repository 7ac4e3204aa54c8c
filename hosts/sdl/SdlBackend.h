// The SDL backend's own state: system window records, the queue between the frame thread and the UI thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Wait.h"
#include "WavePlayer.h"
#include "platform/text/Text.h"
#include "platform/Platform.h"

namespace gw::platform {

// One system window. Records are never freed while the process runs, so a handle the engine still
// holds after the window was destroyed stays safe to ask about (SystemWindowExists); a destroyed
// window's record gives back everything it held and leaves the list that the loops walk.
struct SystemWindow {
    SDL_Window* sdl = nullptr;  // null once destroyed; touched on the UI thread only
    Uint32 id = 0;
    WindowHandle owner = nullptr;
    std::uint32_t styleFlags = 0;
    std::uint32_t background = 0;  // 0x00BBGGRR
    int inset = 0;                 // width of the frame the backend draws itself (0 or 3)
    EventHandler handler = nullptr;
    void* target = nullptr;
    bool enabled = true;
    bool shown = false;
    bool destroying = false;  // the Destroy sequence has started
    std::atomic<bool> destroyed{false};
    unsigned long native = 0;    // the X window beneath, 0 on other drivers
    bool lost = false;           // destroyed from outside, or its display is gone: nothing is drawn
    bool closedForQuit = false;  // a quit signal has closed it already

    // Pointer state seen in this window's events, in client coordinates.
    Point lastMouse;
    bool mouseInside = false;
    // The cursor in client coordinates as the UI thread last read it (guarded by Backend::mutex): what
    // CursorPosition answers on other threads, which may not call SDL's video functions.
    Point cursorSeen;

    // Guarded by Backend::mutex: the window's picture as last presented, frame included, in the
    // window surface's pixel format, and what still has to reach the screen. At scale 1 the picture is
    // the window surface itself (shadowIsScreen): presents convert straight into it and a flush only
    // hands the pending rectangles to the screen. At a larger scale it is a picture of its own, in
    // engine pixels, widened into the window surface at each flush.
    SDL_Surface* shadow = nullptr;
    bool shadowIsScreen = false;
    std::vector<SDL_Rect> pendingRects;  // shadow coordinates
    std::optional<std::string> pendingCaption;
};

// Whether the window takes input (the engine keeps its own disabled flag and never asks). UI thread.
bool IsEnabled(WindowHandle window);

}  // namespace gw::platform

namespace gw::sdl {

// The event loop never waits inside SDL, and no thread pushes SDL events. SDL 2.26 on X11 wakes a
// waiting loop by sending a message, over a second connection, to the window it waited on, and it keeps
// that window as the target after a wait that no event ended; once the window is destroyed, the next
// event SDL queues (a window event, say) sends to it, and the failed request ends the program with a
// fatal X error. So the loop sleeps on its own (Wait.h): on SDL's X connection, for input, and on a
// pipe that other threads write to after leaving something in the mailbox (flushQueued, closeRequests,
// wakePosted, quitPosted); SDL only ever reads what has arrived.

// A window closed while SDL sees a mouse button down is only hidden, until the buttons are up; this
// many such windows at most are kept, in case a release never reaches the program.
inline constexpr std::size_t kMaxRetiredWindows = 4;

struct Backend {
    std::mutex mutex;
    std::vector<std::unique_ptr<platform::SystemWindow>> windows;  // creation order; UI thread only
    // Records of destroyed windows, kept for the handles still held somewhere; no loop walks them.
    std::vector<std::unique_ptr<platform::SystemWindow>> gone;
    std::thread::id uiThread;
    std::atomic<bool> videoReady{false};  // set last, after uiThread and screen
    // The mailbox: presents and captions to carry out, close requests (guarded by mutex), a wake-up
    // and the quit message with its code.
    std::atomic<bool> flushQueued{false};
    std::vector<platform::SystemWindow*> closeRequests;
    std::atomic<bool> wakePosted{false};
    std::atomic<bool> quitPosted{false};
    std::atomic<int> quitCode{0};
    WakePipe wake;  // written to after the mailbox is, from any thread; slept on by the UI thread
    // The UI thread's sleep (UI thread only): the input connection once found, or that the driver has
    // none to watch; the limit of one sleep, how many sleeps ran to it and how many input ended (tests
    // raise the limit and read the counts, to see that wake-ups and input end sleeps by themselves).
    InputConnection input;
    bool inputUnwatched = false;
    int waitLimitMs = kWaitLimitMs;
    unsigned long waitsTimedOut = 0;
    unsigned long waitsEndedByInput = 0;
    bool watchingDisplay = false;  // the X error handlers are in place
    bool displayLostTold = false;
    bool noDisplayTold = false;
    // Frames flowing: the steady-clock time (nanoseconds) of the last present that another thread left
    // in the mailbox. While presents keep coming, the UI thread sleeps until the next one and takes the
    // input that arrived meanwhile with it, once a frame, instead of waking for every event (Wait.cpp).
    std::atomic<std::int64_t> lastQueuedPresentNs{0};
    // Whether SDL has read the connection since the loop last found its queue empty (UI thread only):
    // the events of one pass are read from the connection once and then taken from SDL's queue.
    bool pumped = false;
    std::vector<SDL_Window*> retired;  // hidden, waiting for the mouse buttons to be up; UI thread only
    platform::WindowHandle captureOwner = nullptr;
    platform::Size screen{1024, 768};
    SDL_Surface* icon = nullptr;
    bool iconTried = false;
    gw::sdl::WavePlayer wave;
    std::mutex textMutex;
    std::unique_ptr<text::Renderer> text;
    bool textTried = false;
};

Backend& State();

// Initialises SDL video and events on the calling thread, which becomes the UI thread; false when SDL
// cannot start (no display).
bool EnsureVideo();
bool OnUiThread();

// Ends the UI thread's sleep, after something was left in the mailbox; nothing on the UI thread itself,
// which looks at the mailbox before it sleeps. Any thread.
void WakeUiThread();
// Carries out what the mailbox holds; true when it held anything. UI thread.
bool RunMailbox();
// Destroys the hidden windows kept for a mouse release, once SDL sees every button up (or too many are
// kept). UI thread.
void DestroyRetiredWindows();

// Ends from outside (Quit.cpp). Installs the handlers of SIGTERM, SIGHUP and SIGINT: the first asks every
// window to close as from outside, the second ends the program at once.
void HandleQuitSignals();
// A window destroyed from outside (by its X window) becomes that window's close. True when one was
// found. UI thread.
bool LoseWindow(unsigned long native);
// Closes the windows that failed requests named as gone. True when any close ran. UI thread.
bool RunLostWindows();
// After a quit signal, closes every top window not yet closed. True when any close ran. UI thread.
bool RunQuitSignal();
// Once the display connection is lost: one line on standard error and a close for every top window
// (nothing reaches the screen any more). True the one time it runs; the loop then ends with code 1.
bool EndForLostDisplay();

// Hands an event to the window's attached handler; Default when none is attached. Never called with
// Backend::mutex held, because the engine may present or ask about windows from inside.
platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event);

// Moves the records of destroyed windows out of the list the loops walk; done between events, never
// while a loop over the windows may be running. UI thread.
void ForgetDestroyedWindows();
// Records in the list the loops walk (for tests).
std::size_t WalkedWindowCount();

// Reads the cursor of every window for the other threads' CursorPosition. UI thread.
void NoteCursor();

// Copies the pending shadow rectangles and caption of every window to the screen. UI thread.
void FlushPending();
// Remakes the shadow picture at the window's current size, keeping the client picture. UI thread.
void ResizeShadow(platform::SystemWindow* window);
// Marks the whole window as pending and flushes it (frame and picture). UI thread.
void RefreshWindow(platform::SystemWindow* window);

// Destroys the window and, first, every window it owns, delivering their Destroy events. UI thread.
void DestroyWindowTree(platform::SystemWindow* window);
// A close request: the handler's reply decides whether the window is destroyed. UI thread.
void HandleCloseRequest(platform::SystemWindow* window);

// The engine's answer for a point of the window, in window (not client) coordinates; the hit-test
// callback that SDL calls for borderless windows.
SDL_HitTestResult HitTestAt(platform::SystemWindow* window, int x, int y);

// Translates and dispatches one SDL event. UI thread.
void DispatchSdlEvent(const SDL_Event& event);

platform::SystemWindow* FindWindow(Uint32 sdlWindowId);

// True while the window exists and has its SDL window.
bool Alive(platform::WindowHandle window);
// The enabled window that a disabled window waits for (its owned window, or that one's), if any.
platform::SystemWindow* ModalChildOf(platform::SystemWindow* window);

// Where the program's own files are. A program with a data/ folder beside it (the build tree, the
// self-contained install) reads its data there and names local pages from its own folder, so
// "../html/Games.html" is the html/ folder next to the program's. An installed game (<prefix>/games/)
// finds both in <prefix>/share/games/gatewarden/: the data files directly in it, the pages in its
// html/ folder, so the same relative names hold there. With neither present, the folder beside the
// program is used, as a build without data expects.
struct Home {
    std::filesystem::path data;   // ends in a separator
    std::filesystem::path pages;  // relative local pages are resolved against this folder
};
Home FindHome(const std::filesystem::path& programFolder);
// This process's Home, from SDL_GetBasePath, looked up once. Any thread.
const Home& ProgramHome();

// HttpPost's work: over libcurl (Post.cpp), or, in a build without it, nothing sent (NoPost.cpp).
void PostInBackground(std::string address, std::string contentType, std::string body, unsigned timeoutMs,
                      platform::PostDone done);

}  // namespace gw::sdl
