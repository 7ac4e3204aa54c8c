// The engine lock's one instance.
#include "canvas/EngineLock.h"

namespace gw::canvas {

std::recursive_mutex& EngineMutex() {
    // Never destroyed: objects released by static destructors at the end of the process still take it.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace gw::canvas
