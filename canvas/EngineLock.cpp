// The engine lock's one instance.
#include "canvas/EngineLock.h"

std::recursive_mutex& EngineLock() {
    // Never destroyed: objects released by static destructors at the end of the process still take it.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}
