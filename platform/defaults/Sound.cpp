// Default sound for a host without one: silence.
#include "platform/Platform.h"

namespace gw::platform {

void PlayWave(const char*) {}

}  // namespace gw::platform
