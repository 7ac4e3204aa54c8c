// Cost of drawing and measuring a 20-character caption once the text caches are warm, against copying
// the caption's box with memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/text/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
using gw::text::Clip;
using gw::text::FontStyle;
using gw::text::Renderer;
using gw::text::Target;

constexpr int kWidth = 800, kHeight = 600;
// Rounds a row up to a multiple of four bytes: 800 * 3 = 2400 already is one, so rows here carry
// no padding.
constexpr std::size_t kStride = (kWidth * 3 + 3) & ~std::size_t{3};
constexpr const char* kCaption = "Best total: 1234 sec";  // 20 characters
constexpr int kX = 300, kY = 100;

FontStyle CaptionStyle() {
    FontStyle s;
    s.face = "Comic Sans MS";
    s.height = 32;
    s.colour = 0x800000;
    return s;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Copies the caption's box (its rows, its width) between two window-sized buffers `n` times.
double BoxCopySeconds(benchmark::IterationCount n, int w, int h) {
    // Both buffers are allocated and filled before the clock starts, so only the copying is timed.
    std::vector<std::uint8_t> from(kStride * kHeight, 0x40), to(kStride * kHeight, 0xC0);
    const auto start = Clock::now();
    for (benchmark::IterationCount i = 0; i < n; ++i) {
        for (int r = 0; r < h; ++r) {
            // The first row starts at 100 * 2400 + 3 * 300 = 240900; the box must end within 800 x
            // 600, as nothing clips it here.
            const std::size_t at = std::size_t(kY + r) * kStride + 3 * kX;
            std::memcpy(&to[at], &from[at], std::size_t(w) * 3);
        }
        // Makes the compiler treat the copied bytes as observed; otherwise it could drop copies
        // that nobody reads.
        benchmark::ClobberMemory();
    }
    return Seconds(Clock::now() - start);
}

void BM_DrawCaptionVsBoxCopy(benchmark::State& state) {
    auto renderer = Renderer::CreateFixed();
    std::vector<std::uint8_t> pixels(kStride * kHeight, 0xC0);
    const Target target{pixels.data(), kWidth, kHeight, kStride, true};
    const Clip clip{0, 0, kWidth, kHeight};
    const FontStyle style = CaptionStyle();
    const auto extent = renderer->Measure(style, kCaption);
    renderer->Draw(style, kCaption, kX, kY, target, clip);  // fills the caches

    const auto start = Clock::now();
    for (auto _ : state) {
        renderer->Draw(style, kCaption, kX, kY, target, clip);
        benchmark::ClobberMemory();
    }
    const double draw = Seconds(Clock::now() - start);
    // The copy repeats as often as the timed loop ran, so dividing the two totals gives the
    // per-call ratio: 6 ms against 2 ms is 3.
    const double copy = BoxCopySeconds(state.iterations(), extent.width, extent.height);
    state.counters["ratio"] = copy > 0 ? draw / copy : 0;
    // The total in nanoseconds is divided by the iteration count when reported: 0.002 s over 1000
    // iterations shows as 2000.
    state.counters["memcpy_ns"] = benchmark::Counter(copy * 1e9, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawCaptionVsBoxCopy);

void BM_MeasureCaptionVsBoxCopy(benchmark::State& state) {
    auto renderer = Renderer::CreateFixed();
    const FontStyle style = CaptionStyle();
    // Called before the clock starts, this both warms the measuring path and sizes the box for the
    // copy.
    const auto extent = renderer->Measure(style, kCaption);

    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(renderer->Measure(style, kCaption));
    const double measure = Seconds(Clock::now() - start);
    // Measuring writes no pixels; the box copy is only the yardstick shared with the drawing
    // benchmark, which makes the two ratios comparable.
    const double copy = BoxCopySeconds(state.iterations(), extent.width, extent.height);
    state.counters["ratio"] = copy > 0 ? measure / copy : 0;
    state.counters["memcpy_ns"] = benchmark::Counter(copy * 1e9, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeasureCaptionVsBoxCopy);

}  // namespace
