// The timing of the baselines that benchmarks measure in their own run: nanoseconds per call of a body.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>

namespace gw::bench {

// Nanoseconds per call of `body`, the best of `rounds` timed batches of `batch` calls; the best batch is
// the one least disturbed by the rest of the machine.
template <class Body>
double BestNanosecondsPerCall(int batch, Body&& body, int rounds = 5) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < batch; ++k) body();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / batch);
    }
    return best;
}

// Best nanoseconds per call of `measured` and of `baseline`, timed in alternating batches so that
// both see the same load on a shared machine; a ratio of the two is then steady from run to run.
template <class Measured, class Baseline>
std::pair<double, double> BestPairedNanoseconds(int batch, Measured&& measured, Baseline&& baseline,
                                                int rounds = 9) {
    double bestMeasured = 1e30, bestBaseline = 1e30;
    for (int round = 0; round < rounds; ++round) {
        bestMeasured = std::min(bestMeasured, BestNanosecondsPerCall(batch, measured, 1));
        bestBaseline = std::min(bestBaseline, BestNanosecondsPerCall(batch, baseline, 1));
    }
    return {bestMeasured, bestBaseline};
}

}  // namespace gw::bench
