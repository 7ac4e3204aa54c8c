// Narrowing down where the engine clock's millisecond steps fall on the steady clock.
#include "engine/TickPhase.h"

#include <algorithm>

namespace gw::engine {

namespace {

constexpr TickPhase::Duration kStep = std::chrono::milliseconds(1);

// Steps from `from` to `to` on the wrapping 32-bit engine clock, as a signed count.
TickPhase::Duration StepsBetween(std::uint32_t from, std::uint32_t to) {
    return kStep * static_cast<std::int32_t>(to - from);
}

}  // namespace

void TickPhase::Observe(Clock::time_point before, Clock::time_point after, std::uint32_t tick) {
    if (after < before) return;
    // Step `tick` came after before - 1 ms (or the clock would have shown more) and at or before
    // `after` (or it could not have been read).
    const Duration lo = before.time_since_epoch() - kStep, hi = after.time_since_epoch();
    if (known_) {
        // The window known so far, moved to the same step.
        const Duration shift = StepsBetween(anchor_, tick);
        const Duration keptLo = std::max(lo_ + shift, lo), keptHi = std::min(hi_ + shift, hi);
        if (keptLo < keptHi) {
            anchor_ = tick;
            lo_ = keptLo;
            hi_ = keptHi;
            return;
        }
    }
    // The first reading, or one that no step time fits together with the others: start again from it.
    known_ = true;
    anchor_ = tick;
    lo_ = lo;
    hi_ = hi;
}

TickPhase::Clock::time_point TickPhase::WakeFor(std::uint32_t tick, Clock::time_point earliest,
                                                Clock::time_point latest) const {
    if (!known_) return latest;
    const Clock::time_point step{
        std::chrono::duration_cast<Clock::duration>(hi_ + StepsBetween(anchor_, tick))};
    return std::clamp(step, earliest, std::max(earliest, latest));
}

}  // namespace gw::engine
