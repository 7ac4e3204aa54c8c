// The engine lock: the one recursive lock that serialises everything touching windows and drawable objects.
#pragma once

#include <atomic>
#include <mutex>

namespace gw::canvas {

// It exists before any window and lives until the process ends.
std::recursive_mutex& EngineMutex();

// How many EngineLock scopes the calling thread is inside: not 0 while it holds the engine lock.
// Plain per-thread counting, so that a check on a per-frame path that needs the lock held (the
// live-object set's) asks it without touching the lock.
inline thread_local int engineLockDepth = 0;
inline bool HoldsEngineLock() { return engineLockDepth > 0; }

// Work that a layer above holds back until the next thread takes the lock: set while there is some,
// run by that thread's outermost EngineLock before anything else it does under the lock. The frame
// thread sets it while it holds back passes that could change nothing (engine/FrameThread.cpp).
inline std::atomic<void (*)()> lockEntryWork{nullptr};

// Holds the engine lock for a scope; the same thread may take it again.
class EngineLock {
public:
    EngineLock() {
        EngineMutex().lock();
        if (++engineLockDepth == 1)
            if (void (*work)() = lockEntryWork.load(std::memory_order_relaxed)) work();
    }
    // Without running held-back work first: for the live-object set's own bookkeeping, which runs
    // inside an object's construction and destruction, where no window may be ticked.
    struct NoPasses {};
    explicit EngineLock(NoPasses) {
        EngineMutex().lock();
        ++engineLockDepth;
    }
    ~EngineLock() {
        --engineLockDepth;
        EngineMutex().unlock();
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;
};

}  // namespace gw::canvas
