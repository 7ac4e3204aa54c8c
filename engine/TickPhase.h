// Where the engine clock's millisecond steps fall on the steady clock, so the frame thread can wake
// just as a frame becomes due.
#pragma once

#include <chrono>
#include <cstdint>

namespace gw::engine {

// The engine clock counts whole milliseconds. A frame is due once the clock shows a whole period since
// the last frame's reading, which happens at one of its steps, somewhere within a millisecond of what
// the steady clock alone would predict. Every reading of the engine clock, taken between two steady
// clock times, narrows down where its steps lie (step k comes after `before` - 1 ms, at or before
// `after`); readings that contradict the others (a clock that drifts, jumps or is driven by hand) start
// the estimate afresh. The wake-up time is the earliest steady time by which the step certainly came.
class TickPhase {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::nanoseconds;

    // The engine clock read `tick` between the steady times `before` and `after`.
    void Observe(Clock::time_point before, Clock::time_point after, std::uint32_t tick);

    // When to wake for the engine clock to show `tick`: the latest time step `tick` can come by the
    // readings so far, kept within [earliest, latest] (what the caller would wait without them).
    Clock::time_point WakeFor(std::uint32_t tick, Clock::time_point earliest, Clock::time_point latest) const;

    // The width of the window the step times are known to lie in (for tests); 1 ms after one reading.
    Duration Uncertainty() const { return known_ ? hi_ - lo_ : Duration{std::chrono::milliseconds(1)}; }

private:
    // Where step `anchor_` lies: after lo_, at or before hi_ (nanoseconds on the steady clock).
    bool known_ = false;
    std::uint32_t anchor_ = 0;
    Duration lo_{0}, hi_{0};
};

}  // namespace gw::engine
