// Cost of enciphering and checksumming a 64-byte progress line, against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "Baseline.h"
#include "gw/Settings.h"
#include "storage/Crc32.h"
#include "storage/Des.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLineLength = 64;
// The state-file key as the program uses it: the eight letters of the build setting.
const std::uint8_t* const kKey = reinterpret_cast<const std::uint8_t*>(gw::settings::kStateKey);

std::array<std::uint8_t, kLineLength> Line() {
    std::array<std::uint8_t, kLineLength> line{};
    for (int i = 0; i < kLineLength; ++i) line[i] = static_cast<std::uint8_t>("1000\t"[i % 5]);
    return line;
}

// Nanoseconds per memcpy of the line, the best of several timed batches.
double MemcpyNanoseconds() {
    static const double nanoseconds = [] {
        const auto line = Line();
        std::array<std::uint8_t, kLineLength> copy{};
        return gw::bench::BestNanosecondsPerCall(200000, [&] {
            benchmark::DoNotOptimize(line.data());
            std::memcpy(copy.data(), line.data(), kLineLength);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        });
    }();
    return nanoseconds;
}

// One Save's work on the bytes: the cipher (tables rebuilt per call, as every save does) and the CRC.
void BM_StorageEncipherAndCrc(benchmark::State& state) {
    const auto line = Line();
    std::array<std::uint8_t, kLineLength + 8> cipher{};
    const double baseline = MemcpyNanoseconds();
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gw::storage::DesEncipher(line.data(), kLineLength, cipher.data(),
                                                          static_cast<int>(cipher.size()), kKey));
        benchmark::DoNotOptimize(gw::storage::Crc32(line.data(), kLineLength));
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    const double perCall = took.count() / static_cast<double>(state.iterations());
    state.counters["ratio"] = perCall / baseline;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLineLength);
}
BENCHMARK(BM_StorageEncipherAndCrc);

void BM_StorageMemcpyBaseline(benchmark::State& state) {
    const auto line = Line();
    std::array<std::uint8_t, kLineLength> copy{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(line.data());
        std::memcpy(copy.data(), line.data(), kLineLength);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["ratio"] = 1.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLineLength);
}
BENCHMARK(BM_StorageMemcpyBaseline);

}  // namespace
