// Blit throughput at 24 bits (opaque, keyed and half-blended) against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Baseline.h"
#include "canvas/Primitives.h"

namespace {

// Measures how fast Blit moves a 24-bit picture, compared with memcpy over the same rows.
// MakeSurfaces builds the source and destination for a mode, and RunBlit times both bodies on
// them. The benchmark loop gives the throughput, while a separate paired timing gives the ratio,
// so that load on the machine weighs on both sides alike.
constexpr int kHeight = 594;
constexpr std::uint32_t kKey = 0xFF00FF;

enum class Mode { Opaque, Keyed, Blended };

struct Surfaces {
    int width, stride;
    std::vector<std::uint8_t> src, dst;
};

// Pseudo-random picture-like pixels that never equal the key; in keyed mode everything outside an
// ellipse (about a fifth of the pixels, as around a round sprite) is the key colour.
Surfaces MakeSurfaces(int width, Mode mode) {
    // Rows are padded to a multiple of 4 bytes: width 794 needs 2382 and gets 2384, width 793
    // needs 2379 and gets 2380.
    Surfaces s{width, ((24 * width + 31) & ~31) / 8, {}, {}};
    s.src.assign(static_cast<std::size_t>(s.stride) * kHeight, 0);
    s.dst.assign(s.src.size(), 0);
    // A fixed seed gives the same pixels in each run, which keeps results comparable.
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t value = next() >> 8;
            // Flipping the lowest bit turns a chance key pixel into 0xFF00FE, so the opaque and
            // blended pictures have no transparent pixels.
            if (value == kKey) value ^= 1;
            // Offsets from the centre scaled to the half-axes, so the ellipse touches the
            // picture's edges at 1.0.
            const double ex = (x - width / 2.0) / (width / 2.0), ey = (y - kHeight / 2.0) / (kHeight / 2.0);
            if (mode == Mode::Keyed && ex * ex + ey * ey > 1.0) value = kKey;
            std::uint8_t* p = &s.src[static_cast<std::size_t>(y) * s.stride + 3 * x];
            p[0] = value & 0xFF, p[1] = (value >> 8) & 0xFF, p[2] = (value >> 16) & 0xFF;
            const std::uint32_t under = next() >> 8;
            std::uint8_t* q = &s.dst[static_cast<std::size_t>(y) * s.stride + 3 * x];
            q[0] = under & 0xFF, q[1] = (under >> 8) & 0xFF, q[2] = (under >> 16) & 0xFF;
        }
    }
    return s;
}

// ratio = the blit's throughput / memcpy's throughput over the same rows (higher is better).
void RunBlit(benchmark::State& state, Mode mode) {
    const int width = static_cast<int>(state.range(0));
    Surfaces s = MakeSurfaces(width, mode);
    // Opaque and keyed runs make the same call with the same key; only their source pixels differ.
    const std::uint16_t level = mode == Mode::Blended ? 128 : 0;
    auto blit = [&] {
        Blit(s.dst.data(), s.src.data(), 0, 0, width, kHeight, 0, 0, width, kHeight, s.stride, s.stride,
             level, kKey, 24);
        // Makes the compiler treat the written pixels as read, so it cannot drop the work.
        benchmark::ClobberMemory();
    };
    auto copy = [&] {
        // Copies row by row without the padding, to match the bytes the picture covers.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&s.dst[static_cast<std::size_t>(y) * s.stride],
                        &s.src[static_cast<std::size_t>(y) * s.stride], static_cast<std::size_t>(width) * 3);
        benchmark::ClobberMemory();
    };
    for (auto _ : state) blit();
    // Timed apart from the loop above, in alternating batches of 20 calls, keeping the best of
    // each.
    const auto [blitNs, copyNs] = gw::bench::BestPairedNanoseconds(20, blit, copy);
    // A memcpy of 100 ns against a blit of 200 ns gives 0.5, half of memcpy's speed.
    state.counters["ratio"] = blitNs > 0 ? copyNs / blitNs : 0;
    state.counters["memcpy_ns"] = copyNs;
    // Widened before multiplying, since one call already covers 1,414,908 bytes at width 794 and
    // many iterations would overflow an int.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * kHeight * 3);
}

void BM_Blit24Opaque(benchmark::State& state) { RunBlit(state, Mode::Opaque); }
void BM_Blit24Keyed(benchmark::State& state) { RunBlit(state, Mode::Keyed); }
void BM_Blit24Blend128(benchmark::State& state) { RunBlit(state, Mode::Blended); }
// The two widths differ in padding, and 793 also makes the row's byte count odd.
BENCHMARK(BM_Blit24Opaque)->Arg(794)->Arg(793);
BENCHMARK(BM_Blit24Keyed)->Arg(794)->Arg(793);
BENCHMARK(BM_Blit24Blend128)->Arg(794)->Arg(793);

}  // namespace
