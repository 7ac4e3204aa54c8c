// The contract suite's hook for the SDL backend: input as SDL events, SDL's queue and the backend's
// mailbox pumped, and the screen read back. On SDL's dummy video driver the screen is the window
// surface; under an X server (the suite's second run, on its own Xvfb) it is the X screen itself.
#include <SDL.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Contract.h"
#include "SdlBackend.h"
#include "platform/Cp1252.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its templates.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gw::contract {

namespace {

namespace sb = gw::sdl;

bool OnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// Runs the backend's loop until SDL's queue and the backend's mailbox are both empty.
void PumpAll() {
    int code = 0;
    for (int i = 0; i < 1000; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
            if (!sb::RunMailbox()) return;
            continue;
        }
        if (!gp::PumpEvent(code)) return;
    }
}

void Push(SDL_Event e) { EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// SDL's window coordinates of client point (x, y): the backend draws a frame of `inset` pixels.
int Win(gp::WindowHandle w, int client) { return client + w->inset; }

SDL_Event Button(gp::WindowHandle w, bool down, int button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = w->id;
    e.button.button = button == 1 ? SDL_BUTTON_LEFT : button == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Win(w, x);
    e.button.y = Win(w, y);
    return e;
}

Display* XDisplayOf(gp::WindowHandle w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w == nullptr || w->sdl == nullptr || !SDL_GetWindowWMInfo(w->sdl, &info)) return nullptr;
    return info.info.x11.display;
}

}  // namespace

std::string Unsupported(Duty) { return ""; }

void Reset() {}

void Pump() {
    PumpAll();
    // What the loop does each time it finds nothing left, before it sleeps: it reads the cursor for
    // the other threads.
    sb::NoteCursor();
    if (!OnX11()) return;
    // The X server maps, exposes and draws on its own time: let it finish before the screen is read.
    for (int i = 0; i < 3; ++i) {
        SDL_Delay(10);
        PumpAll();
    }
}

void UserMoves(gp::WindowHandle w, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = w->id;
    e.motion.x = Win(w, x);
    e.motion.y = Win(w, y);
    Push(e);
}
void UserPresses(gp::WindowHandle w, int button, int x, int y) { Push(Button(w, true, button, x, y)); }
void UserReleases(gp::WindowHandle w, int button, int x, int y) { Push(Button(w, false, button, x, y)); }

void UserKey(gp::WindowHandle w, int virtualKey, bool down) {
    struct Key {
        int vk;
        SDL_Keycode sym;
        SDL_Scancode scancode;
    };
    static const Key keys[] = {{0x70, SDLK_F1, SDL_SCANCODE_F1},
                               {13, SDLK_RETURN, SDL_SCANCODE_RETURN},
                               {9, SDLK_TAB, SDL_SCANCODE_TAB},
                               {0x41, SDLK_a, SDL_SCANCODE_A}};
    for (const Key& k : keys) {
        if (k.vk != virtualKey) continue;
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = w->id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k.sym;
        e.key.keysym.scancode = k.scancode;
        Push(e);
        return;
    }
    ADD_FAILURE() << "no SDL key for virtual key " << virtualKey;
}

void UserTypes(gp::WindowHandle w, std::uint8_t ch) {
    // SDL types text as UTF-8.
    const std::uint32_t cp = gp::Cp1252ToCodePoint(ch);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = w->id;
    char* out = e.text.text;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6)), out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out[0] = static_cast<char>(0xE0 | (cp >> 12)), out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    Push(e);
}

bool UserCloses(gp::WindowHandle w) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w->id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(e);
    return true;
}

std::uint32_t ShownRgb(gp::WindowHandle w, int x, int y) {
    if (OnX11()) {
        Display* display = XDisplayOf(w);
        if (display == nullptr) return 0xFFFFFFFFu;
        XSync(display, False);
        const gp::IntRect outer = gp::OuterRect(w);
        XImage* image = XGetImage(display, DefaultRootWindow(display), outer.left + Win(w, x),
                                  outer.top + Win(w, y), 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xFFFFFFFFu;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<std::uint32_t>(pixel & 0xFFFFFF);  // the 24-bit TrueColor screen of Xvfb
    }
    SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
    Uint32 value = 0;
    std::memcpy(&value,
                static_cast<Uint8*>(s->pixels) + Win(w, y) * s->pitch + Win(w, x) * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

std::string ShownCaption(gp::WindowHandle w) { return SDL_GetWindowTitle(w->sdl); }

bool SystemDragsAt(gp::WindowHandle w, int x, int y) {
    return sb::HitTestAt(w, Win(w, x), Win(w, y)) == SDL_HITTEST_DRAGGABLE;
}

}  // namespace gw::contract

// SDL on its dummy drivers unless the test names a video driver (the X server's run), windows at their
// own size, and a throwaway per-user data folder.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("GATEWARDEN_SCALE");
    unsetenv("GDK_SCALE");
    char home[] = "/tmp/gw_contract_home_XXXXXX";
    const bool made = mkdtemp(home) != nullptr;
    if (made) setenv("XDG_DATA_HOME", home, 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (gw::platform::DisplayAvailable()) std::printf("SDL video driver: %s\n", SDL_GetCurrentVideoDriver());
    const int status = RUN_ALL_TESTS();
    if (made) std::filesystem::remove_all(home);
    return status;
}
