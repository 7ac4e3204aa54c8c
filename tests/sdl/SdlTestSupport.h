// Helpers shared by the SDL backend tests: draining SDL's event queue through the backend, reading a
// window surface's pixels and queueing synthetic events.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <mutex>

#include "SdlBackend.h"
#include "platform/Platform.h"

namespace gw::sdl::test {

// Runs the event loop until SDL's queue and the backend's mailbox are both empty.
inline void PumpAll() {
    int code = 0;
    for (int i = 0; i < 1000; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
            if (!gw::sdl::RunMailbox()) return;
            continue;
        }
        ASSERT_TRUE(gw::platform::PumpEvent(code));
    }
}

// Rectangles presented to the window that the UI thread has not yet handed to the screen. Presents off
// the UI thread put their pixels into the window's picture and leave only this list to the UI thread.
inline std::size_t PendingRects(gw::platform::WindowHandle w) {
    std::lock_guard lock(gw::sdl::State().mutex);
    return w->pendingRects.size();
}

// 0x00RRGGBB of a pixel of the window's surface, in the surface's own format.
inline Uint32 SurfaceRgb(gw::platform::WindowHandle w, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
    Uint32 value = 0;
    std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

// Queues an event as if SDL had received it.
inline void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

}  // namespace gw::sdl::test
