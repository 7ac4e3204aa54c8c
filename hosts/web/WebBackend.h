// The browser backend's state and the entries its host (the page's start-up code) calls.
#pragma once

// One thread: every entry here and in the platform contract runs on the page's main thread, called
// from the browser's event and timer callbacks; nothing waits. Input reaches the engine as the
// browser delivers it (the window's handler is called at once, then the after-event hook); frames run
// from a timer chain (StartFrameChain) whose every wait is the one the last pass asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "hosts/web/Core.h"

namespace gw::platform {

struct SystemWindow {
    int id = 0;
    bool exists = true;
    bool shown = false;
    bool enabled = true;
    bool minimised = false;
    std::uint32_t styleFlags = 0;
    SystemWindow* owner = nullptr;
    IntRect outer;  // screen pixels: the page's screen element is the screen
    int inset = 0;  // frame width on every side
    EventHandler handler = nullptr;
    void* target = nullptr;
    web::PointerTrack pointer;
    std::string caption;  // the last caption set, which the strip of a minimised window shows
    // The client area as last presented, RGBA top-down (Present.cpp): each present converts its
    // rectangles into it, and the page puts rectangles of it on the canvas, so that the pixels between
    // a frame's rectangles are right when one call puts their bounding box. Freed when destroyed.
    std::vector<std::uint8_t> presented;
    int presentedW = 0, presentedH = 0;
};

}  // namespace gw::platform

namespace gw::web {

struct Backend {
    std::vector<platform::SystemWindow*> windows;    // existing ones, bottom of the stack first
    std::vector<platform::SystemWindow*> graveyard;  // destroyed ones, kept so their handles stay unique
    platform::SystemWindow* active = nullptr;
    platform::SystemWindow* capture = nullptr;
    platform::Size screen{800, 600};
    platform::Point cursor;  // the pointer's last position on the screen element, in game pixels
    int nextId = 1;
    bool inputStarted = false;
    void (*afterEvent)() = nullptr;
    std::vector<std::uint8_t> coverage;  // text scratch
};

Backend& State();

// ---- Set-up (the host's start) ----

// The size of the page's screen element in game pixels, where windows are centred (800 x 600 at start).
void SetScreenSize(int width, int height);
// Called after every input event the engine handled (the start-up stage machine runs there).
void SetAfterEventHook(void (*hook)());
// Starts listening to the page's input; windows receive it from then on.
void StartInput();

// Runs `pass(arg)` now and again after the milliseconds each call returns, on the browser's timers,
// until a call returns kStopChain.
inline constexpr unsigned kStopChain = 0xFFFFFFFFu;
void StartFrameChain(unsigned (*pass)(void* arg), void* arg);

// ---- Events ----

// Hands an event to the window's engine object (or does the default handling) and then runs the
// after-event hook. Returns the engine's reply.
platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event);
// Destroys the window and, first, the windows it owns; each gets its Destroy event.
void DestroyNow(platform::SystemWindow* window);
// Shows the window's changed place, visibility, stacking and enabled state on the page.
void UpdatePage(platform::SystemWindow* window);
// Whether the window is off the page: not shown, minimised, or owned by a window that is (owned
// windows go with their owner, as on a desktop).
bool Hidden(const platform::SystemWindow* window);
// Restores a minimised window and activates it (the page's strip for it was pressed).
void Restore(platform::SystemWindow* window);

// ---- Presenting ----

// Presents several rectangles of a back buffer in one go (a frame's worth).
void PresentRects(platform::WindowHandle window, const platform::BackBuffer& buffer,
                  const platform::IntRect* rects, int count);

// ---- Message box ----

// Shows the box and returns at once; `done(arg)` runs once the player has dismissed it (may be null).
void ShowMessageBoxThen(const char* text, const char* caption, void (*done)(void*), void* arg);
// Offers a text for the player to pass on: copied to the clipboard, then shown in a message box that
// says whether it was; where the browser refuses the clipboard the box shows it selected for copying.
void ShareText(const char* text, const char* caption);

// ---- Progress storage ----

// The folder of the browser's storage in the program's file system ("/state/").
inline constexpr const char* kStateFolder = "/state/";
// Mounts the storage and loads its files; `ready(arg, available)` runs when done.
void OpenStateStorage(void (*ready)(void* arg, bool available), void* arg);
bool StateStorageAvailable();
// Hands the storage folder's files to the browser; `done(arg, kept)` runs once the browser has them
// (true) or has refused them (false, also without storage). The files must be complete before.
void SyncStateStorage(void (*done)(void* arg, bool kept), void* arg);
// Tells the player, the first time only, that the browser keeps no progress.
void TellNoStorageOnce();
// What the player is told when the browser keeps no progress.
inline constexpr const char* kNoStorageMessage =
    "This browser does not let the game keep your progress: levels and best times will be lost when the page "
    "closes.";

}  // namespace gw::web
