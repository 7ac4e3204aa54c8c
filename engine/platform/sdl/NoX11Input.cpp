// A build without the X client library watches no input connection: every sleep is the short tick.
#include "Wait.h"

namespace gw::platform::sdl_backend {

InputConnection FindInputConnection(SDL_Window*) { return {}; }
bool InputAlreadyRead(const InputConnection&) { return false; }

void FlushOutput(const InputConnection&) {}

}  // namespace gw::platform::sdl_backend
