// The engine lock, the tick roster and the frame thread that paces every window's Tick.
#include "engine/Oframe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

#include "engine/Owindow.h"
#include "engine/platform/Platform.h"

namespace {

struct FrameThreadState {
    std::mutex mutex;                 // guards the fields below (not the roster)
    std::condition_variable changed;  // stop signalled, or the thread ended
    bool running = false;
    bool stop = false;                // the manual-reset stop event
    bool wake = false;                // a window joined the roster: pass now rather than at the old pace
};

FrameThreadState& State() {
    static FrameThreadState state;
    return state;
}

// Ordered by window identity; guarded by the engine lock.
std::set<OWindow*>& Roster() {
    static std::set<OWindow*> roster;
    return roster;
}

void FrameThreadMain() {
    FrameThreadState& s = State();
    std::uint32_t wait = 0;
    for (;;) {
        {
            std::unique_lock lock(s.mutex);
            s.changed.wait_for(lock, std::chrono::milliseconds(wait), [&] { return s.stop || s.wake; });
            if (s.stop) break;
            s.wake = false;
        }
        wait = FramePass();
    }
    // Forget the thread under the engine lock; the lock itself stays usable.
    OEngineLock engine;
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.stop = false;
    s.wake = false;
    s.changed.notify_all();
}

}  // namespace

std::recursive_mutex& EngineLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::uint32_t EngineClock() { return gw::platform::ClockMs(); }

namespace {

// Ticks the roster at `now` (or at the engine clock read under the lock) and computes the wait.
std::uint32_t Pass(const std::uint32_t* given) {
    std::uint32_t now = 0;
    int rate = 1;
    {
        OEngineLock engine;
        now = given ? *given : EngineClock();
        // A Tick may dispose of windows; walk a copy and skip those that have left the roster.
        const std::vector<OWindow*> windows(Roster().begin(), Roster().end());
        for (OWindow* window : windows) {
            if (!Roster().count(window)) continue;
            if (!window->disabled) window->Tick(now);
            if (Roster().count(window)) rate = std::max(rate, window->frameRate);
        }
    }
    const std::uint32_t elapsed = EngineClock() - now;
    const float wait = 1000.0f / static_cast<float>(rate) - static_cast<float>(elapsed);
    return wait > 0 ? static_cast<std::uint32_t>(wait) : 0;
}

}  // namespace

std::uint32_t FramePass() { return Pass(nullptr); }

std::uint32_t FramePass(std::uint32_t now) { return Pass(&now); }

void StartFrameThread() {
    FrameThreadState& s = State();
    EngineLock();  // the lock exists before the thread can take it
    std::lock_guard lock(s.mutex);
    if (s.running) return;
    s.running = true;
    s.stop = false;
    // Detached: the thread ends on its own after the stop event, and the process may end without
    // joining it (Dispose waits for it with a time limit).
    std::thread(FrameThreadMain).detach();
}

bool FrameThreadRunning() {
    std::lock_guard lock(State().mutex);
    return State().running;
}

void SignalFrameThreadStop() {
    FrameThreadState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.running) return;
    s.stop = true;
    s.changed.notify_all();
}

bool WaitFrameThreadEnd(std::uint32_t timeoutMs) {
    FrameThreadState& s = State();
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !s.running; });
}

void RosterInsert(OWindow* window) {
    OEngineLock engine;
    Roster().insert(window);
    // An idle thread waits up to a second between passes; a new window should not wait that long for
    // its first frame.
    FrameThreadState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.running) {
        s.wake = true;
        s.changed.notify_all();
    }
}

void RosterRemove(OWindow* window) {
    OEngineLock engine;
    Roster().erase(window);
}

bool RosterContains(const OWindow* window) {
    OEngineLock engine;
    return Roster().count(const_cast<OWindow*>(window)) != 0;
}
