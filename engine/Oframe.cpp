// The engine lock, the tick roster and the frame thread that paces every window's Tick.
#include "engine/Oframe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

#include "engine/Otickphase.h"
#include "engine/Owindow.h"
#include "engine/platform/Platform.h"

namespace {

struct FrameThreadState {
    std::mutex mutex;                 // guards the fields below (not the roster)
    std::condition_variable changed;  // stop signalled, or the thread ended
    bool running = false;
    bool stop = false;  // the manual-reset stop event
    bool wake = false;  // a window joined the roster: pass now rather than at the old pace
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

// One pass: the engine clock it read (and, when it read the clock itself, the steady times just before
// and after), the largest frame rate of the roster (at least 1) and the milliseconds FramePass reports.
struct PassResult {
    std::uint32_t now = 0;
    std::chrono::steady_clock::time_point readFrom, readTo;
    int rate = 1;
    std::uint32_t wait = 0;
};

// Ticks the roster at `now` (or at the engine clock read under the lock when null) and computes the wait.
PassResult RunPass(const std::uint32_t* given);

// The thread sleeps from one pass to the next for the smallest whole number of milliseconds in which
// the fastest window has a frame due (rate x period >= 1000 ms): 25 ms at 40 frames a second, 84 ms at
// 12. It sleeps to an absolute deadline on the steady clock: the moment the engine clock steps to the
// last pass's reading plus that period, which OTickPhase learns from the passes' own readings. So
// neither the pass's length nor the millisecond steps of the engine clock shorten the interval (a
// wait cut to 24 ms would make the next pass find its frame not yet due, and the frame would come a
// whole period late), and a pass that woke a little late, still within the millisecond, does not
// make every later one late too.
std::uint32_t PacingPeriodMs(int rate) {
    const auto r = static_cast<std::uint32_t>(std::max(rate, 1));
    return (1000 + r - 1) / r;
}

// Short waits after the deadline while the engine clock (a clock of its own, counting whole
// milliseconds) does not yet show the period as passed; bounded, for a clock that steps coarsely.
constexpr int kCatchUpWaits = 20;
constexpr auto kCatchUpWait = std::chrono::microseconds(100);

void FrameThreadMain() {
    FrameThreadState& s = State();
    using Steady = std::chrono::steady_clock;
    Steady::time_point deadline = Steady::now();
    std::uint32_t lastNow = 0, periodMs = 0;
    OTickPhase phase;
    const auto signalled = [&] { return s.stop || s.wake; };
    for (;;) {
        {
            std::unique_lock lock(s.mutex);
            bool woken = s.changed.wait_until(lock, deadline, signalled);
            for (int extra = 0; !woken && extra < kCatchUpWaits; ++extra) {
                const Steady::time_point from = Steady::now();
                const std::uint32_t tick = EngineClock();
                phase.Observe(from, Steady::now(), tick);  // a step not yet come tells where it lies too
                if (tick - lastNow >= periodMs) break;
                woken = s.changed.wait_for(lock, kCatchUpWait, signalled);
            }
            if (s.stop) break;
            s.wake = false;
        }
        const PassResult pass = RunPass(nullptr);
        lastNow = pass.now;
        periodMs = PacingPeriodMs(pass.rate);
        phase.Observe(pass.readFrom, pass.readTo, pass.now);
        // The step comes within a millisecond before the period after the reading; the estimate
        // says where in that millisecond.
        const std::chrono::milliseconds period(periodMs);
        deadline = phase.WakeFor(pass.now + periodMs, pass.readFrom + period - std::chrono::milliseconds(1),
                                 pass.readTo + period);
    }
    // Forget the thread under the engine lock; the lock itself stays usable.
    OEngineLock engine;
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.stop = false;
    s.wake = false;
    s.changed.notify_all();
}

PassResult RunPass(const std::uint32_t* given) {
    PassResult pass;
    {
        OEngineLock engine;
        if (given) {
            pass.now = *given;
        } else {
            pass.readFrom = std::chrono::steady_clock::now();
            pass.now = EngineClock();
            pass.readTo = std::chrono::steady_clock::now();
        }
        // A Tick may dispose of windows; walk a copy and skip those that have left the roster.
        const std::vector<OWindow*> windows(Roster().begin(), Roster().end());
        for (OWindow* window : windows) {
            if (!Roster().count(window)) continue;
            if (!window->disabled) window->Tick(pass.now);
            if (Roster().count(window)) pass.rate = std::max(pass.rate, window->frameRate);
        }
    }
    const std::uint32_t elapsed = EngineClock() - pass.now;
    const float wait = 1000.0f / static_cast<float>(pass.rate) - static_cast<float>(elapsed);
    pass.wait = wait > 0 ? static_cast<std::uint32_t>(wait) : 0;
    return pass;
}

}  // namespace

std::recursive_mutex& EngineLock() {
    // Never destroyed: objects released by static destructors at the end of the process still take it.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

std::uint32_t EngineClock() { return gw::platform::ClockMs(); }

std::uint32_t FramePass() { return RunPass(nullptr).wait; }

std::uint32_t FramePass(std::uint32_t now) { return RunPass(&now).wait; }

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
