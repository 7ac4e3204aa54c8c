// A build without the X client library watches no input connection (every sleep is the short tick) and
// learns nothing from one.
#include "Wait.h"
#include "X11Watch.h"

namespace gw::sdl {

InputConnection FindInputConnection(SDL_Window*) { return {}; }
bool InputAlreadyRead(const InputConnection&) { return false; }
void WatchDisplayConnection(SDL_Window*) {}
unsigned long NativeWindowOf(SDL_Window*) { return 0; }
void PrepareLostWindowDestroy(SDL_Window*) {}
unsigned long DestroyedNativeWindow(const SDL_SysWMmsg*) { return 0; }
std::vector<unsigned long> TakeLostNativeWindows() { return {}; }
bool DisplayConnectionLost() { return false; }
const char* DisplayConnectionName() { return ""; }

void FlushOutput(const InputConnection&) {}

}  // namespace gw::sdl
