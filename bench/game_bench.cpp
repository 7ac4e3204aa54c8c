// Cost of one game tick on the busiest levels, against a plain loop over the same atom pairs.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "rules/GameLogic.h"
#include "rules/PlainPrototypes.h"
#include "Baseline.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAtoms = 20;

// The collision test's arithmetic over the 20 x 19 ordered pairs of level 10, on bare arrays:
// what a tick costs at the least.
struct PairLoop {
    std::array<float, kAtoms> x{}, y{}, vx{}, vy{};

    PairLoop() {
        for (int i = 0; i < kAtoms; ++i) {
            x[i] = 40.0f + 37.0f * i;
            y[i] = 50.0f + 19.0f * (i % 7);
            vx[i] = i % 2 ? 3.0f : -2.0f;
            vy[i] = i % 3 ? 2.0f : -3.0f;
        }
    }

    double Run() {
        double sum = 0;
        for (int i = 0; i < kAtoms; ++i) {
            for (int j = 0; j < kAtoms; ++j) {
                if (i == j) continue;
                const double dx = double{x[j]} - x[i], dy = double{y[j]} - y[i];
                const double d2 = dx * dx + dy * dy;
                const double dvx = double{vx[i]} - vx[j], dvy = double{vy[i]} - vy[j];
                const double b = dvx * dx + dvy * dy, a = dvx * dvx + dvy * dvy;
                const double disc = b * b - (d2 - 400.0) * a;
                if (disc >= 0 && b > 0 && a > 0) sum += (b - std::sqrt(disc)) / a;
            }
        }
        return sum;
    }
};

// Nanoseconds per pair loop, the best of several timed batches.
double PairLoopNanoseconds() {
    static const double nanoseconds = [] {
        PairLoop loop;
        return gw::bench::BestNanosecondsPerCall(20000, [&] {
            benchmark::DoNotOptimize(loop.Run());
            benchmark::ClobberMemory();
        });
    }();
    return nanoseconds;
}

void BM_PairLoopBaseline(benchmark::State& state) {
    PairLoop loop;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loop.Run());
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = 1.0;
}

// One frame of the given level: the game tick with a resting cursor, then the bodies move.
void TickLevel(benchmark::State& state, int level) {
    gw::rules::PlainPrototypes prototypes;
    gw::rules::PlainScene scene;
    gw::rules::GameLogic game(scene, prototypes.Get(), 794.0f);
    game.random.Seed(1);
    game.state.level = level;
    game.StartLevel();
    game.MouseMoved(397, 250);
    std::uint32_t now = 1000;

    const auto start = Clock::now();
    for (auto _ : state) {
        now += 25;
        game.Tick(now, 397, 250);
        for (gw::rules::Body* atom : game.field.atoms) static_cast<gw::rules::PlainBody*>(atom)->Move();
        benchmark::ClobberMemory();
    }
    const double tickNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    state.counters["ratio"] = tickNs / PairLoopNanoseconds();
    state.counters["atoms"] = static_cast<double>(game.field.atoms.size());
    state.counters["walls"] =
        static_cast<double>(game.field.verticalBars.size() + game.field.horizontalBars.size());
}

void BM_GameTickLevel10(benchmark::State& state) { TickLevel(state, 10); }
void BM_GameTickLevel9(benchmark::State& state) { TickLevel(state, 9); }

}  // namespace

BENCHMARK(BM_PairLoopBaseline);
BENCHMARK(BM_GameTickLevel10);
BENCHMARK(BM_GameTickLevel9);
