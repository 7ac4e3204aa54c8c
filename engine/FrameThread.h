// The engine clock and the frame thread that ticks every window of the tick roster.
#pragma once

#include <atomic>
#include <cstdint>

#include "canvas/EngineLock.h"

class OWindow;

namespace gw::engine {

// Set while the frame thread holds back passes that could change nothing (FrameThread.cpp); any other
// thread that takes the engine lock then runs them first (gw::canvas::lockEntryWork), so that whatever it
// does comes after them.
inline std::atomic<bool> framePassesDeferred{false};
void RunDeferredFramePasses();

// Engine clock: u32 milliseconds from the platform, wrapping; take differences in u32 arithmetic.
std::uint32_t EngineClock();

// One pass of the frame thread: under the engine lock, Tick (now) of every enabled window of the
// roster in roster order, with `now` the engine clock read once the lock is held. Returns the
// milliseconds to wait before the next pass: trunc(1000 / rate - elapsed) for the largest frame rate of
// the roster (disabled windows count, at least 1), never negative. Any host may call it from the
// thread it runs frames on. The frame thread runs the same pass in a loop but sleeps to an absolute
// deadline instead: one period (whole milliseconds, long enough for the fastest window's frame to be
// due) after the start of the previous pass.
std::uint32_t FramePass();
// The same pass at the time `now` that the host gives (a host that reads its own clock, or a test).
std::uint32_t FramePass(std::uint32_t now);
// The same pass for a host that paces itself as the frame thread does: besides FramePass's wait, the
// pacing period, the smallest whole number of milliseconds in which the fastest window of the roster
// has a frame due (25 at 40 frames a second). The next pass finds a frame due once the engine clock
// shows `now` + periodMs.
struct PacedPass {
    std::uint32_t wait = 0;
    std::uint32_t periodMs = 1000;
};
PacedPass PacedFramePass(std::uint32_t now);

// The frame thread of the desktop hosts (their loop, hosts/desktop/Loop.cpp, starts it before the first
// window). Starts it when none is running.
void StartFrameThread();
bool FrameThreadRunning();
// Signals the stop event; the thread ends at its next wait without another pass.
void SignalFrameThreadStop();
// Waits up to `timeoutMs` for the thread to end; true when it has ended (or never ran).
bool WaitFrameThreadEnd(std::uint32_t timeoutMs);
// How long a stop waits for the thread: it ends within one pass, and a pass that has not ended by then
// is left to end on its own (the thread is detached).
inline constexpr std::uint32_t kFrameThreadStopWaitMs = 1000;
// The one way the hosts and the program stop the frame thread: signals the stop event and waits up to
// kFrameThreadStopWaitMs for the thread to end; true when it has ended (or never ran). Not under the
// engine lock: the pass it waits for may need it.
bool StopFrameThread();

// The tick roster, ordered by window identity; changed only under the engine lock.
void RosterInsert(OWindow* window);
void RosterRemove(OWindow* window);
bool RosterContains(const OWindow* window);

}  // namespace gw::engine
