// The X connection under SDL's windows, which the user-interface thread's sleep watches for input.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "Wait.h"

namespace gw::platform::sdl_backend {

InputConnection FindInputConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return {};
    return InputConnection{ConnectionNumber(info.info.x11.display), info.info.x11.display};
}

bool InputAlreadyRead(const InputConnection& connection) {
    if (connection.display == nullptr) return false;
    // Also flushes: a request still buffered (a window update, say) may be what the next event answers.
    return XEventsQueued(static_cast<Display*>(connection.display), QueuedAfterFlush) > 0;
}

void FlushOutput(const InputConnection& connection) {
    if (connection.display != nullptr) XFlush(static_cast<Display*>(connection.display));
}

}  // namespace gw::platform::sdl_backend
