// What the backend learns from the X connection beneath SDL: windows destroyed by another client, and the
// loss of the connection itself.
#pragma once

#include <SDL.h>

#include <vector>

namespace gw::sdl {

// Replaces SDL's X error handlers (which end the program on the first failed request) with handlers that
// never end it: a request that failed because its window no longer exists names that window for
// TakeLostNativeWindows, and a broken connection is only noted (DisplayConnectionLost). Called once SDL's
// video has started; nothing on other drivers. UI thread.
void WatchDisplayConnection(SDL_Window* anyWindow);
// The X window under an SDL window (0 on other drivers).
unsigned long NativeWindowOf(SDL_Window* window);
// The window a DestroyNotify names, when the system message is one (0 otherwise).
unsigned long DestroyedNativeWindow(const SDL_SysWMmsg* message);
// Readies an SDL window whose X window was destroyed from outside for SDL_DestroyWindow: SDL's hide step
// cannot tell such a window is unmapped and would wait for an unmap notice that never comes, so one is
// queued for it. UI thread.
void PrepareLostWindowDestroy(SDL_Window* window);
// Windows that failed requests named as gone since the last call. UI thread.
std::vector<unsigned long> TakeLostNativeWindows();
// Whether the connection to the display broke (the server ended it, or went away). Any thread.
bool DisplayConnectionLost();
// The display's name as the connection was made to it ("" when unknown).
const char* DisplayConnectionName();

}  // namespace gw::sdl
