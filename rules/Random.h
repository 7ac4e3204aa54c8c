// The game's one pseudo-random generator: 31-bit non-negative outputs, the same sequence on every platform.
#pragma once

#include <cstdint>

namespace gw::rules {

class Random {
public:
    explicit Random(std::uint32_t seed = 0) { Seed(seed); }
    void Seed(std::uint32_t seed) { state_ = seed; }
    // The whole state, which a recorded run starts from.
    std::uint64_t State() const { return state_; }
    void SetState(std::uint64_t state) { state_ = state; }

    // The next value in 0 .. 2^31 - 1 (a splitmix64 step, top 31 bits).
    std::int32_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<std::int32_t>(z >> 33);
    }

private:
    std::uint64_t state_ = 0;
};

}  // namespace gw::rules
