// The engine lock, the engine clock, and the frame thread that ticks every window of the tick roster.
#pragma once

#include <cstdint>
#include <mutex>

class OWindow;

// The one recursive lock that serialises everything touching windows and drawable objects. It exists
// before any window and lives until the process ends.
std::recursive_mutex& EngineLock();

// Holds the engine lock for a scope; the same thread may take it again.
class OEngineLock {
public:
    OEngineLock() { EngineLock().lock(); }
    ~OEngineLock() { EngineLock().unlock(); }
    OEngineLock(const OEngineLock&) = delete;
    OEngineLock& operator=(const OEngineLock&) = delete;
};

// Engine clock: u32 milliseconds from the platform, wrapping; take differences in u32 arithmetic.
std::uint32_t EngineClock();

// One pass of the frame thread: under the engine lock, Tick (now) of every enabled window of the
// roster in roster order. Returns the milliseconds to wait before the next pass: trunc(1000 / rate
// - elapsed) for the largest frame rate of the roster (disabled windows count, at least 1), never
// negative. Any scheduler may call it. The frame thread runs the same pass in a loop but sleeps to an
// absolute deadline instead: one period (whole milliseconds, long enough for the fastest window's frame
// to be due) after the start of the previous pass.
std::uint32_t FramePass();

// Starts the frame thread when none is running (the first window constructor does this unless an
// external scheduler drives the frames).
void StartFrameThread();
bool FrameThreadRunning();
// Signals the stop event; the thread ends at its next wait without another pass.
void SignalFrameThreadStop();
// Waits up to `timeoutMs` for the thread to end; true when it has ended (or never ran).
bool WaitFrameThreadEnd(std::uint32_t timeoutMs);
// With an external scheduler (a browser timer, or a test calling FramePass itself) window
// constructors start no frame thread and Create enters windows into the roster all the same.
// Off by default.
void SetExternalFrameScheduler(bool external);
bool ExternalFrameScheduler();

// The tick roster, ordered by window identity; changed only under the engine lock.
void RosterInsert(OWindow* window);
void RosterRemove(OWindow* window);
bool RosterContains(const OWindow* window);
