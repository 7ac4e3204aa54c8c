// The SDL backend's own state: system window records, the queue between the frame thread and the UI thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WavePlayer.h"
#include "engine/platform/text/Text.h"
#include "engine/platform/Platform.h"

namespace gw::platform {

// One system window. Records are never freed while the process runs, so a handle the engine still
// holds after the window was destroyed stays safe to ask about (SystemWindowExists).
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

    // Pointer state seen in this window's events, in client coordinates.
    Point lastMouse;
    bool mouseInside = false;

    // Guarded by Backend::mutex: the window's picture as last presented, frame included, in the
    // window surface's pixel format, and what still has to reach the screen.
    SDL_Surface* shadow = nullptr;
    std::vector<SDL_Rect> pendingRects;  // shadow coordinates
    std::optional<std::string> pendingCaption;
};

namespace sdl_backend {

// Codes of the backend's SDL user events.
enum UserCode : Sint32 {
    kWake = 1,    // return from PumpEvent after an empty pass
    kFlush = 2,   // carry out presents and captions queued by other threads
    kClose = 3,   // data1: the window to send a close request to
    kQuit = 4,    // the quit message; the exit code is in Backend::quitCode
};

struct Backend {
    std::mutex mutex;
    std::vector<std::unique_ptr<SystemWindow>> windows;  // creation order; UI thread only
    std::thread::id uiThread;
    std::atomic<bool> videoReady{false};  // set last, after uiThread and screen
    Uint32 userEvent = 0;
    std::atomic<bool> flushQueued{false};
    std::atomic<bool> quitPosted{false};
    std::atomic<int> quitCode{0};
    WindowHandle captureOwner = nullptr;
    Size screen{1024, 768};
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

// Pushes one of the backend's user events; safe from any thread.
void PushUserEvent(UserCode code, void* data = nullptr);

// Hands an event to the window's attached handler; Default when none is attached. Never called with
// Backend::mutex held, because the engine may present or ask about windows from inside.
Reply Deliver(SystemWindow* window, const Event& event);

// Copies the pending shadow rectangles and caption of every window to the screen. UI thread.
void FlushPending();
// Remakes the shadow picture at the window's current size, keeping the client picture. UI thread.
void ResizeShadow(SystemWindow* window);
// Marks the whole window as pending and flushes it (frame and picture). UI thread.
void RefreshWindow(SystemWindow* window);

// Destroys the window and, first, every window it owns, delivering their Destroy events. UI thread.
void DestroyWindowTree(SystemWindow* window);
// A close request: the handler's reply decides whether the window is destroyed. UI thread.
void HandleCloseRequest(SystemWindow* window);

// The engine's answer for a point of the window, in window (not client) coordinates; the hit-test
// callback that SDL calls for borderless windows.
SDL_HitTestResult HitTestAt(SystemWindow* window, int x, int y);

// Translates and dispatches one SDL event. UI thread.
void DispatchSdlEvent(const SDL_Event& event);

SystemWindow* FindWindow(Uint32 sdlWindowId);

// True while the window exists and has its SDL window.
bool Alive(WindowHandle window);
// The enabled window that a disabled window waits for (its owned window, or that one's), if any.
SystemWindow* ModalChildOf(SystemWindow* window);

}  // namespace sdl_backend
}  // namespace gw::platform
