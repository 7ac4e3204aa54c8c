// The tick roster and the frame thread that paces every window's Tick.
#include "engine/FrameThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

#include "engine/TickPhase.h"
#include "engine/Owindow.h"
#include "engine/WindowControl.h"
#include "graph/Oclip.h"
#include "graph/Ogroup.h"
#include "platform/Platform.h"

namespace gw::engine {

namespace {

struct FrameThreadState {
    std::mutex mutex;                 // guards the fields below (not the roster)
    std::condition_variable changed;  // stop signalled, or the thread ended
    bool running = false;
    bool stop = false;    // the manual-reset stop event
    bool wake = false;    // a window joined the roster: pass now rather than at the old pace
    bool resume = false;  // another thread ran the deferred passes: back to passes at their times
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
// last pass's reading plus that period, which TickPhase learns from the passes' own readings. So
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

// ---- Passes that change nothing ----
// When every window the frame thread would tick is still (its Tick would only note the time: nothing
// moves, no clip shows another frame, nothing is waiting to be drawn), the passes that follow change
// nothing but those times until something outside the frame thread changes the scene. The thread then
// stops waking for each of them: it notes when they fall due (the same times as if it ran them) and
// runs them later, in order, at the times they fell due: when another thread takes the engine lock
// (before that thread changes anything), when a window joins the roster, and at the latest every
// kDeferredPassesMs. So every Tick still runs, at the clock value it would have seen, before anything
// that comes after it; what the frames show, and when each frame falls due, is as if the thread had
// woken for every pass.
constexpr auto kDeferredPassesMs = std::chrono::milliseconds(2000);
// At most this many held-back passes run at once (a thread kept from running for minutes); the
// times of the rest are skipped, as a pass that comes late skips them.
constexpr int kMaxDeferredPasses = 4096;

thread_local bool onFrameThread = false;

// Guarded by the engine lock.
struct Deferral {
    bool active = false;
    std::uint32_t next = 0;  // engine clock of the next held-back pass
    std::uint32_t last = 0;  // of the last pass run
};

Deferral& Deferred() {
    static Deferral deferral;
    return deferral;
}

// Whether Tick would change nothing of the object but the times it notes (OGraph, OClip, OGroup are
// the classes with a Tick of their own).
bool TickIsStill(const OGraph& object) {
    constexpr float kStill = 1e-6f;  // as OGraph::Tick
    const bool moves =
        std::fabs(object.vx) > kStill || std::fabs(object.vy) > kStill || std::fabs(object.vz) > kStill;
    // A clip or group without frames returns at once; one whose frame rate is 0 never has a frame
    // due, and only moves by its velocity.
    if (const auto* group = dynamic_cast<const OGroup*>(&object)) {
        if (group->frames.empty()) return true;
        if (moves) return false;
        if (group->frameRate == 0) return true;
        for (const OGraph* child : group->frames)
            if (OGraph::IsAlive(child) && !TickIsStill(*child)) return false;
        return true;
    }
    if (const auto* clip = dynamic_cast<const OClip*>(&object)) {
        if (clip->frames.empty()) return true;
        // A stopped clip that shows its current frame only notes the time when a frame is due.
        return !moves && (clip->frameRate == 0 || (clip->stopped && clip->shownFrame == clip->currentFrame));
    }
    return !moves;
}

// Whether every window the next pass would tick is still. Under the engine lock.
bool RosterIsStill() {
    for (OWindow* window : Roster()) {
        if (window->disabled) continue;
        if (!window->TickIsSceneOnly() || !window->pending.empty() || !window->dirty.empty()) return false;
        if (window->closeRequest) continue;  // its Tick notes the time and stops
        for (const OGraph* object : window->objects)
            if (OGraph::IsAlive(object) && !TickIsStill(*object)) return false;
        for (const WindowControl* control : window->controls)
            if (OGraph::IsAlive(control) && !TickIsStill(*control)) return false;
    }
    return true;
}

// Starts holding back the passes after the one at `now` that the rate `rate` paces. Under the lock.
void DeferPassesAfter(std::uint32_t now, int rate) {
    Deferral& d = Deferred();
    d.active = true;
    d.last = now;
    d.next = now + PacingPeriodMs(rate);
    framePassesDeferred.store(true, std::memory_order_relaxed);
    gw::canvas::lockEntryWork.store(&RunDeferredFramePasses, std::memory_order_relaxed);
}

void EndDeferral() {
    Deferred().active = false;
    framePassesDeferred.store(false, std::memory_order_relaxed);
    gw::canvas::lockEntryWork.store(nullptr, std::memory_order_relaxed);
}

// Runs the held-back passes due by `now`, each at its own time. The deferral ends when a pass leaves
// a window that is not still, or when `keep` is false. Under the engine lock.
void RunPassesDueBy(std::uint32_t now, bool keep) {
    Deferral& d = Deferred();
    for (int ran = 0; d.active && static_cast<std::int32_t>(now - d.next) >= 0; ++ran) {
        if (ran == kMaxDeferredPasses) {
            while (static_cast<std::int32_t>(now - d.next) >= 0) d.next += d.next - d.last;
            break;
        }
        const std::uint32_t at = d.next;
        const PassResult pass = RunPass(&at);
        d.last = at;
        d.next = at + PacingPeriodMs(pass.rate);
        if (!RosterIsStill()) keep = false;
    }
    if (!keep) EndDeferral();
}

void FrameThreadMain() {
    FrameThreadState& s = State();
    using Steady = std::chrono::steady_clock;
    Steady::time_point deadline = Steady::now();
    std::uint32_t lastNow = 0, periodMs = 0;
    TickPhase phase;
    const auto signalled = [&] { return s.stop || s.wake || s.resume; };
    onFrameThread = true;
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
            s.resume = false;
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
        bool deferring = false;
        {
            gw::canvas::EngineLock engine;
            if (RosterIsStill()) {
                DeferPassesAfter(pass.now, pass.rate);
                deferring = true;
            }
        }
        bool stopped = false;
        while (deferring) {
            bool woken = false, joined = false;
            {
                std::unique_lock lock(s.mutex);
                woken = s.changed.wait_for(lock, kDeferredPassesMs, signalled);
                stopped = s.stop;
                joined = s.wake;
                s.resume = false;
                s.wake = false;
            }
            if (stopped) break;
            gw::canvas::EngineLock engine;
            // Another thread may have run them and ended the deferral already; a window that joined
            // the roster is passed at once, after the held-back passes.
            RunPassesDueBy(EngineClock(), !woken);
            if (Deferred().active) continue;
            deferring = false;
            if (joined) {
                deadline = Steady::now();
                break;
            }
            lastNow = Deferred().last;
            periodMs = Deferred().next - Deferred().last;
            const Steady::time_point from = Steady::now();
            const std::uint32_t tick = EngineClock();
            const Steady::time_point to = Steady::now();
            phase.Observe(from, to, tick);
            const auto ahead = std::chrono::milliseconds(static_cast<std::int32_t>(Deferred().next - tick));
            deadline =
                phase.WakeFor(Deferred().next, from + ahead - std::chrono::milliseconds(1), to + ahead);
        }
        if (stopped) break;
    }
    // Forget the thread under the engine lock; the lock itself stays usable.
    gw::canvas::EngineLock engine;
    EndDeferral();
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.stop = false;
    s.wake = false;
    s.changed.notify_all();
}

PassResult RunPass(const std::uint32_t* given) {
    PassResult pass;
    {
        gw::canvas::EngineLock engine;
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

std::uint32_t EngineClock() { return gw::platform::ClockMs(); }

void RunDeferredFramePasses() {
    // The frame thread runs its own; the lock is held here (gw::canvas::EngineLock's constructor calls this).
    if (onFrameThread || !Deferred().active) return;
    RunPassesDueBy(EngineClock(), false);
    FrameThreadState& s = State();
    std::lock_guard lock(s.mutex);
    s.resume = true;
    s.changed.notify_all();
}

std::uint32_t FramePass() { return RunPass(nullptr).wait; }

std::uint32_t FramePass(std::uint32_t now) { return RunPass(&now).wait; }

PacedPass PacedFramePass(std::uint32_t now) {
    const PassResult pass = RunPass(&now);
    return PacedPass{pass.wait, PacingPeriodMs(pass.rate)};
}

void StartFrameThread() {
    FrameThreadState& s = State();
    gw::canvas::EngineMutex();  // the lock exists before the thread can take it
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

bool StopFrameThread() {
    SignalFrameThreadStop();
    return WaitFrameThreadEnd(kFrameThreadStopWaitMs);
}

void RosterInsert(OWindow* window) {
    gw::canvas::EngineLock engine;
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
    gw::canvas::EngineLock engine;
    Roster().erase(window);
}

bool RosterContains(const OWindow* window) {
    gw::canvas::EngineLock engine;
    return Roster().count(const_cast<OWindow*>(window)) != 0;
}

}  // namespace gw::engine
