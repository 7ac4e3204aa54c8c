// The timing of the baselines that benchmarks measure in their own run: nanoseconds per call of a body.
#pragma once

#include <algorithm>
#include <chrono>

namespace gwbench {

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

}  // namespace gwbench
