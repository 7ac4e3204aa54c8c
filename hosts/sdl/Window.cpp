// System windows over SDL: creation with the emulated dialog frame, placement, modality, capture and closing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Scale.h"
#include "SdlBackend.h"
#include "Surface.h"
#include "X11Watch.h"
#include "fileread/FileRead.h"

namespace gw::sdl {

Backend& State() {
    static Backend* backend = new Backend;  // lives to process end, past any static destructor
    return *backend;
}

bool OnUiThread() {
    Backend& b = State();
    return b.videoReady && std::this_thread::get_id() == b.uiThread;
}

namespace {

// Says once why no window can be shown.
void TellNoDisplay(const char* why) {
    Backend& b = State();
    if (b.noDisplayTold) return;
    b.noDisplayTold = true;
    std::fprintf(stderr, "gatewarden: no display: %s\n", why);
}

bool IsSet(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
}

// Starts SDL's video on a driver that shows windows to the player. The drivers that show nothing (offscreen,
// dummy) are used only when SDL_VIDEODRIVER asks for them: picked on their own, they would run the game
// invisibly, with no way to end it.
bool StartVideoDriver() {
    const bool asked = IsSet("SDL_VIDEODRIVER");
    if (!asked && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        TellNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string why =
            std::string("cannot open the one DISPLAY or WAYLAND_DISPLAY names (") + SDL_GetError() + ")";
        if (asked) why = std::string("SDL_VIDEODRIVER cannot start (") + SDL_GetError() + ")";
        TellNoDisplay(why.c_str());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!asked && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        TellNoDisplay("the display that DISPLAY or WAYLAND_DISPLAY names cannot be opened");
        return false;
    }
    return true;
}

}  // namespace

bool EnsureVideo() {
    Backend& b = State();
    if (b.videoReady) return true;
    // The backend handles the quit signals itself (Quit.cpp); the engine's closes come as window
    // events, never as SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window is also delivered to it, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A windowed puzzle game has no business keeping the screen saver away or switching the
    // desktop's compositor off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The engine draws every pixel itself and presents only changed rectangles, so window surfaces stay
    // plain memory framebuffers: putting them on a texture instead would, without a GPU (software GL),
    // cost a whole-window upload and render per present, many times the CPU and memory of the game.
    // A value set in the environment still wins over this one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!StartVideoDriver()) return false;
    // At a scale factor k the engine sees a screen k times smaller, in the pixels it draws.
    gw::sdl::DecideScale();
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        b.screen = platform::Size{mode.w / gw::sdl::Scale(), mode.h / gw::sdl::Scale()};
    SDL_StartTextInput();
    // Every X event also arrives as a system message, so that a window destroyed from outside is seen.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    HandleQuitSignals();
    b.uiThread = std::this_thread::get_id();
    b.videoReady = true;
    return true;
}

platform::Reply Deliver(platform::SystemWindow* window, const platform::Event& event) {
    if (window == nullptr || window->handler == nullptr) return platform::Reply::Default;
    return window->handler(window->target, event);
}

platform::SystemWindow* FindWindow(Uint32 sdlWindowId) {
    for (const auto& w : State().windows) {
        if (w->id == sdlWindowId && !w->destroyed) return w.get();
    }
    return nullptr;
}

namespace {

Uint32 MapColour(const SDL_PixelFormat* format, std::uint32_t bgr) {
    return SDL_MapRGB(format, bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Paints a picture of the whole window: the background colour, and the frame when the backend draws one.
void PaintBlank(const platform::SystemWindow& w, SDL_Surface* s) {
    SDL_FillRect(s, nullptr, MapColour(s->format, w.background));
    if (w.inset > 0) gw::sdl::DrawDialogFrame(s);
}

// Gives the window a blank picture of width x height engine pixels, in the window surface's format.
// At scale 1 that is the window surface itself, so a present converts the back buffer straight into
// the memory SDL hands to the X server and no flush copies it again; SDL keeps that surface, which is
// only ever asked for here, on the UI thread under the backend lock, because asking for it after a
// resize frees the old one. At a larger scale the picture is a surface of its own. Called with the
// backend lock held, UI thread; false when no picture could be made (the old one is gone either way).
bool MakeShadow(platform::SystemWindow& w, int width, int height) {
    if (!w.shadowIsScreen) SDL_FreeSurface(w.shadow);
    w.shadow = nullptr;
    w.shadowIsScreen = false;
    SDL_Surface* screen = SDL_GetWindowSurface(w.sdl);
    if (screen != nullptr && gw::sdl::Scale() == 1 && screen->w == width && screen->h == height) {
        w.shadow = screen;
        w.shadowIsScreen = true;
    } else {
        const Uint32 format = screen != nullptr ? screen->format->format : Uint32{SDL_PIXELFORMAT_RGB888};
        w.shadow = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, format);
        if (w.shadow == nullptr) return false;
        SDL_SetSurfaceBlendMode(w.shadow, SDL_BLENDMODE_NONE);
    }
    PaintBlank(w, w.shadow);
    return true;
}

SDL_Surface* WindowIcon() {
    Backend& b = State();
    if (!b.iconTried) {
        b.iconTried = true;
        // Missing is fine; the careful reader refuses a FIFO or device in its place without blocking.
        std::vector<std::uint8_t> bytes;
        if (fileread::ReadRegularFile(platform::DataFolder() + "icons/gatewarden-32.bmp",
                                      fileread::kMaxDataFileSize, bytes) &&
            bytes.size() <= INT32_MAX) {
            if (SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())))
                b.icon = SDL_LoadBMP_RW(source, 1);
        }
    }
    return b.icon;
}

SDL_HitTestResult SDLCALL HitTestCallback(SDL_Window*, const SDL_Point* area, void* data) {
    return HitTestAt(static_cast<platform::SystemWindow*>(data), area->x, area->y);
}

}  // namespace

bool Alive(platform::WindowHandle w) { return w != nullptr && !w->destroyed && w->sdl != nullptr; }

platform::SystemWindow* ModalChildOf(platform::SystemWindow* window) {
    for (const auto& w : State().windows) {
        if (w->owner == window && Alive(w.get())) return w->enabled ? w.get() : ModalChildOf(w.get());
    }
    return nullptr;
}

void ResizeShadow(platform::SystemWindow* window) {
    if (!Alive(window)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    width = gw::sdl::ToEngine(width);
    height = gw::sdl::ToEngine(height);
    std::lock_guard lock(State().mutex);
    SDL_Surface* old = window->shadow;
    // A picture of its own at the right size is still good; the window surface is remade by SDL after
    // every size change, whatever the size, so a picture that is the window surface is always remade.
    if (old != nullptr && !window->shadowIsScreen && old->w == width && old->h == height) return;
    // The client picture stays where it was: kept aside before the window surface is remade.
    SDL_Surface* kept = old;
    if (old != nullptr && window->shadowIsScreen) {
        kept = SDL_CreateRGBSurfaceWithFormat(0, old->w, old->h, 32, old->format->format);
        if (kept != nullptr) {
            SDL_SetSurfaceBlendMode(kept, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(old, nullptr, kept, nullptr);
        }
        window->shadow = nullptr;  // SDL's: remade, not freed, by MakeShadow
    } else {
        window->shadow = nullptr;  // ours: freed below, once its picture has been copied
    }
    window->shadowIsScreen = false;
    if (MakeShadow(*window, width, height) && kept != nullptr) {
        // The frame is drawn anew at the new edges; the client picture is copied inside it.
        const int inset = window->inset;
        SDL_Rect from{inset, inset, std::min(kept->w, window->shadow->w) - 2 * inset,
                      std::min(kept->h, window->shadow->h) - 2 * inset};
        if (from.w > 0 && from.h > 0) {
            SDL_Rect to = from;
            SDL_BlitSurface(kept, &from, window->shadow, &to);
        }
    }
    SDL_FreeSurface(kept);
    window->pendingRects.clear();
}

void RefreshWindow(platform::SystemWindow* window) {
    if (!Alive(window)) return;
    {
        std::lock_guard lock(State().mutex);
        if (window->shadow == nullptr) return;
        window->pendingRects.assign(1, SDL_Rect{0, 0, window->shadow->w, window->shadow->h});
    }
    FlushPending();
}

void FlushPending() {
    Backend& b = State();
    std::lock_guard lock(b.mutex);
    for (const auto& w : b.windows) {
        if (w->destroyed || w->sdl == nullptr) continue;
        if (w->lost) {
            w->pendingCaption.reset();
            w->pendingRects.clear();
            continue;
        }
        if (w->pendingCaption) {
            SDL_SetWindowTitle(w->sdl, w->pendingCaption->c_str());
            w->pendingCaption.reset();
        }
        if (w->pendingRects.empty() || w->shadow == nullptr) continue;
        // A picture that is the window surface holds the pixels already. One of its own is in engine
        // pixels, and the window shows each as a block of the scale factor.
        SDL_Surface* screen = w->shadowIsScreen ? w->shadow : SDL_GetWindowSurface(w->sdl);
        if (screen != nullptr) {
            if (!w->shadowIsScreen)
                for (SDL_Rect& r : w->pendingRects)
                    r = gw::sdl::BlitScaled(w->shadow, r, screen, gw::sdl::Scale());
            // While a size change waits to be handled, SDL refuses this (the surface is stale); the
            // change repaints the whole window when it comes.
            SDL_UpdateWindowSurfaceRects(w->sdl, w->pendingRects.data(),
                                         static_cast<int>(w->pendingRects.size()));
        }
        w->pendingRects.clear();
    }
}

SDL_HitTestResult HitTestAt(platform::SystemWindow* window, int x, int y) {
    if (!Alive(window) || !window->enabled) return SDL_HITTEST_NORMAL;
    platform::Event event;
    event.kind = platform::EventKind::HitTest;
    event.x = gw::sdl::ToEngine(x) - window->inset;
    event.y = gw::sdl::ToEngine(y) - window->inset;
    const platform::Size client = ClientSize(window);
    // The frame itself is neither client area nor caption: a fixed dialog frame does nothing.
    if (event.x < 0 || event.y < 0 || event.x >= client.width || event.y >= client.height)
        return SDL_HITTEST_NORMAL;
    return Deliver(window, event) == platform::Reply::Caption ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void DestroyWindowTree(platform::SystemWindow* window) {
    if (!Alive(window) || window->destroying) return;
    window->destroying = true;
    Backend& b = State();
    for (std::size_t i = 0; i < b.windows.size(); ++i) {  // by index: destroy handlers may add windows
        platform::SystemWindow* w = b.windows[i].get();
        if (w->owner == window) DestroyWindowTree(w);
    }
    platform::Event event;
    event.kind = platform::EventKind::Destroy;
    Deliver(window, event);
    if (b.captureOwner == window) {
        b.captureOwner = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
    }
    SDL_Window* sdl = window->sdl;
    {
        std::lock_guard lock(b.mutex);
        window->destroyed = true;
        window->handler = nullptr;
        window->target = nullptr;
        if (!window->shadowIsScreen) SDL_FreeSurface(window->shadow);  // SDL frees its own surface
        window->shadow = nullptr;
        window->shadowIsScreen = false;
        std::vector<SDL_Rect>().swap(window->pendingRects);
        window->pendingCaption.reset();
        window->sdl = nullptr;
    }
    // SDL keeps one record of the mouse buttons held, and only the window under a press hears its
    // release. Destroyed before that release arrives (a quick click or a tap that closes it), the window
    // would leave SDL believing the button is still down, and SDL would drop the next press as a
    // repeat. Such a window is destroyed once SDL has seen the buttons go up. Until then it stays
    // mapped, moved out of sight: the X server ends a press's pointer grab when its window is hidden,
    // and the release then goes to whatever lies under the pointer (often no window of this program),
    // so SDL would never hear it and the player's next click would be lost.
    if (SDL_GetMouseState(nullptr, nullptr) != 0 && !window->lost) {
        int width = 0, height = 0;
        SDL_GetWindowSize(sdl, &width, &height);
        SDL_SetWindowPosition(sdl, -width - 100, -height - 100);
        b.retired.push_back(sdl);
        DestroyRetiredWindows();
    } else {
        if (window->lost) PrepareLostWindowDestroy(sdl);
        SDL_DestroyWindow(sdl);
    }
}

void ForgetDestroyedWindows() {
    Backend& b = State();
    const auto destroyed = [](const std::unique_ptr<platform::SystemWindow>& w) {
        return w->destroyed.load();
    };
    if (std::none_of(b.windows.begin(), b.windows.end(), destroyed)) return;
    std::lock_guard lock(b.mutex);  // FlushPending walks the list on the UI thread under it
    for (auto& w : b.windows)
        if (destroyed(w)) b.gone.push_back(std::move(w));
    std::erase_if(b.windows, [](const std::unique_ptr<platform::SystemWindow>& w) { return w == nullptr; });
}

std::size_t WalkedWindowCount() { return State().windows.size(); }

void DestroyRetiredWindows() {
    std::vector<SDL_Window*>& retired = State().retired;
    if (retired.empty()) return;
    if (SDL_GetMouseState(nullptr, nullptr) != 0 && retired.size() <= kMaxRetiredWindows) return;
    for (SDL_Window* sdl : retired) SDL_DestroyWindow(sdl);
    retired.clear();
}

void HandleCloseRequest(platform::SystemWindow* window) {
    if (!Alive(window) || window->destroying) return;
    platform::Event event;
    event.kind = platform::EventKind::Close;
    if (Deliver(window, event) != platform::Reply::Consumed) DestroyWindowTree(window);
}

}  // namespace gw::sdl

namespace gw::platform {

using namespace gw::sdl;

// ---- The contract --------------------------------------------------------------------------------------

WindowHandle CreateSystemWindow(const WindowSpec& spec) {
    if (!EnsureVideo() || DisplayConnectionLost()) return nullptr;
    Backend& b = State();
    auto record = std::make_unique<SystemWindow>();
    SystemWindow& w = *record;
    w.owner = Alive(spec.owner) ? spec.owner : nullptr;
    w.styleFlags = spec.styleFlags;
    w.background = spec.background;
    const bool borderless = (spec.styleFlags & kStyleBorderless) != 0;
    // SDL has no dialog frame: a borderless window with a thin frame gets one drawn by the backend.
    w.inset = borderless && (spec.styleFlags & kStyleThinFrame) != 0 ? gw::sdl::kDialogFrame : 0;

    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (!borderless && (spec.styleFlags & kStyleFixedSize) == 0) flags |= SDL_WINDOW_RESIZABLE;
    if (w.owner != nullptr) flags |= SDL_WINDOW_SKIP_TASKBAR;
    const int width = std::max(spec.outerWidth, 1);
    const int height = std::max(spec.outerHeight, 1);
    w.sdl = SDL_CreateWindow(spec.caption != nullptr ? spec.caption : "", 0, 0, gw::sdl::ToScreen(width),
                             gw::sdl::ToScreen(height), flags);
    if (w.sdl == nullptr) return nullptr;
    w.id = SDL_GetWindowID(w.sdl);
    w.native = NativeWindowOf(w.sdl);
    if (!b.watchingDisplay) {
        // SDL's own handlers end the program at the first request that names a window destroyed from
        // outside; the display is only known through a window.
        WatchDisplayConnection(w.sdl);
        b.watchingDisplay = true;
    }
    if (SDL_Surface* icon = WindowIcon()) SDL_SetWindowIcon(w.sdl, icon);
    if (w.owner != nullptr) SDL_SetWindowModalFor(w.sdl, w.owner->sdl);  // keeps it above its owner
    if (borderless) SDL_SetWindowHitTest(w.sdl, HitTestCallback, &w);

    {
        std::lock_guard lock(b.mutex);
        MakeShadow(w, width, height);
    }
    b.windows.push_back(std::move(record));
    return &w;
}

bool SystemWindowExists(WindowHandle window) { return window != nullptr && !window->destroyed; }

void AttachTarget(WindowHandle window, EventHandler handler, void* target) {
    if (!Alive(window)) return;
    window->handler = target != nullptr ? handler : nullptr;
    window->target = handler != nullptr ? target : nullptr;
}

void CloseSystemWindow(WindowHandle window) { HandleCloseRequest(window); }

void PostCloseRequest(WindowHandle window) {
    if (!SystemWindowExists(window)) return;
    {
        std::lock_guard lock(State().mutex);
        State().closeRequests.push_back(window);
    }
    WakeUiThread();
}

Size ClientSize(WindowHandle window) {
    if (!Alive(window)) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    w = gw::sdl::ToEngine(w);
    h = gw::sdl::ToEngine(h);
    return Size{std::max(w - 2 * window->inset, 0), std::max(h - 2 * window->inset, 0)};
}

namespace {

// The outer rectangle in the screen's own pixels, whatever the scale factor.
IntRect ScreenOuterRect(WindowHandle window) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if ((window->styleFlags & kStyleBorderless) == 0 &&
        SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    return IntRect{x - left, y - top, x + w + right, y + h + bottom};
}

}  // namespace

IntRect OuterRect(WindowHandle window) {
    if (!Alive(window)) return {};
    const IntRect r = ScreenOuterRect(window);
    return IntRect{gw::sdl::ToEngine(r.left), gw::sdl::ToEngine(r.top), gw::sdl::ToEngine(r.right),
                   gw::sdl::ToEngine(r.bottom)};
}

void ShowSystemWindow(WindowHandle window) {
    if (!Alive(window) || window->lost) return;
    SDL_ShowWindow(window->sdl);  // returns once the window is mapped
    window->shown = true;
    Activate(window);  // a window that appears is the active one, as on Windows
    RefreshWindow(window);
}

void SetMinimised(WindowHandle window, bool minimised) {
    // SDL waits for the server to map a restored window, which a window gone from it never is.
    if (!Alive(window) || window->lost) return;
    if (minimised) {
        SDL_MinimizeWindow(window->sdl);
    } else {
        SDL_RestoreWindow(window->sdl);
        RefreshWindow(window);
    }
}

bool MoveSystemWindow(WindowHandle window, int x, int y) {
    if (!Alive(window) || window->lost) return false;
    const IntRect outer = ScreenOuterRect(window);
    int cx = 0, cy = 0;
    SDL_GetWindowPosition(window->sdl, &cx, &cy);
    // SDL places the client area; the engine names the outer corner, in its own pixels.
    SDL_SetWindowPosition(window->sdl, gw::sdl::ToScreen(x) + (cx - outer.left),
                          gw::sdl::ToScreen(y) + (cy - outer.top));
    return true;
}

void StackBelow(WindowHandle lower, WindowHandle upper) {
    // SDL cannot restack without activating; the owned window is kept above its owner by the modal
    // relation made at creation, and raising it here keeps it in front once it is visible.
    if (!Alive(lower) || !Alive(upper) || !upper->shown) return;
    SDL_RaiseWindow(upper->sdl);
}

void SetEnabled(WindowHandle window, bool enabled) {
    if (!Alive(window)) return;
    window->enabled = enabled;
    // A window that takes no input cannot keep the pointer either: kept, the capture would route every
    // pointer event to the disabled window and leave the dialog that disabled it deaf to the mouse.
    if (!enabled && State().captureOwner == window) ReleaseMouse();
}

bool IsEnabled(WindowHandle window) { return Alive(window) && window->enabled; }

void Activate(WindowHandle window) {
    if (!Alive(window) || !window->shown || window->lost) return;
    SDL_RaiseWindow(window->sdl);
    // Also take the keyboard explicitly: without a window manager (or with one that ignores raise
    // requests) the keys would otherwise stay with a window that is now disabled. Only a window on
    // screen may take it; the X server refuses focus to a hidden or minimised one.
    const Uint32 flags = SDL_GetWindowFlags(window->sdl);
    if ((flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0) {
        SDL_SetWindowInputFocus(window->sdl);
    }
}

bool SetCaptionText(WindowHandle window, const char* text, unsigned /*timeoutMs*/) {
    if (!SystemWindowExists(window)) return false;
    const std::string caption = text != nullptr ? text : "";
    if (OnUiThread()) {
        if (Alive(window)) SDL_SetWindowTitle(window->sdl, caption.c_str());
        return true;
    }
    // Other threads never wait for the UI thread: the caption is queued and set there.
    {
        std::lock_guard lock(State().mutex);
        if (window->destroyed) return false;
        window->pendingCaption = caption;
    }
    State().flushQueued = true;
    WakeUiThread();
    return true;
}

Size ScreenSize() {
    if (!State().videoReady) EnsureVideo();
    return State().screen;
}

bool DisplayAvailable() { return EnsureVideo(); }

}  // namespace gw::platform

namespace gw::sdl {

void NoteCursor() {
    Backend& b = State();
    for (const auto& w : b.windows) {
        if (!Alive(w.get())) continue;
        const platform::Point p = CursorPosition(w.get());
        std::lock_guard lock(b.mutex);
        w->cursorSeen = p;
    }
}

}  // namespace gw::sdl

namespace gw::platform {

using namespace gw::sdl;

Point CursorPosition(WindowHandle window) {
    if (!OnUiThread()) {
        // The UI thread reads the cursor again at the end of its next pass: outside the window no
        // event would come to wake it, and the next reader (the next game tick) gets that fresh
        // reading. While frames flow, the next present brings that pass anyway.
        if (FramesFlowLeftMs() == 0) WakeUiThread();
        std::lock_guard lock(State().mutex);
        return window != nullptr && !window->destroyed ? window->cursorSeen : Point{};
    }
    if (!Alive(window)) return {};
    if (window->mouseInside || State().captureOwner == window) return window->lastMouse;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    return Point{gw::sdl::ToEngine(gx - wx) - window->inset, gw::sdl::ToEngine(gy - wy) - window->inset};
}

void CaptureMouse(WindowHandle window) {
    if (!Alive(window)) return;
    Backend& b = State();
    WindowHandle previous = b.captureOwner;
    if (previous == window) return;
    b.captureOwner = window;
    SDL_CaptureMouse(SDL_TRUE);  // may fail without a pointer grab (dummy driver): events still route here
    if (previous != nullptr) {
        Event event;
        event.kind = EventKind::CaptureChanged;
        Deliver(previous, event);
    }
}

void ReleaseMouse() {
    Backend& b = State();
    WindowHandle previous = b.captureOwner;
    if (previous == nullptr) return;
    b.captureOwner = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
    Event event;
    event.kind = EventKind::CaptureChanged;
    Deliver(previous, event);
}

WindowHandle MouseCaptureOwner() { return State().captureOwner; }

}  // namespace gw::platform
