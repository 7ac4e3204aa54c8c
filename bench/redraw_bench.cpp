// Redraw costs: moving sprites with dirty rectangles against a full repaint, and the 24-bit blit against memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/Oframe.h"
#include "engine/Oprims.h"
#include "engine/Owindow.h"
#include "engine/platform/headless/Headless.h"
#include "graph/Ograph.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 20 x 20 sprite with a key-coloured corner, drawn through DrawBitmap like every bitmap of the game.
class Sprite : public OGraph {
public:
    Sprite(float x, float y) {
        relX = absX = x;
        relY = absY = y;
        w = h = 20;
        header_.width = 20;
        header_.height = 20;
        pixels_.assign(static_cast<std::size_t>(60) * 20, 0x80);
        pixels_[0] = pixels_[1] = pixels_[2] = 0;  // one key pixel
        keyColour = 0;
    }
    bool SetPosition(float x, float y, float z) override {
        SetVisible(false);
        OGraph::SetPosition(x, y, z);
        SetVisible(true);
        return true;
    }
    void SetVisible(bool v) override {
        if (v == visible) return;
        visible = v;
        PostRegion(this, v ? kShow : kHide, nullptr);
    }
    void Draw(ORECT* clip) override {
        OGraph::Draw(clip);
        if (!window || clip->IsEmpty()) return;
        const int l = PixelRound(clip->left), t = PixelRound(clip->top);
        const int r = PixelRound(clip->right), b = PixelRound(clip->bottom);
        const int sx = l - static_cast<int>(absX), sy = t - static_cast<int>(absY);
        DrawBitmap(window, header_, pixels_.data(), keyColour, transparency, l, t, r - l, b - t, sx, sy, r - l, b - t);
    }

private:
    OBitmapHeader header_;
    std::vector<std::uint8_t> pixels_;
};

struct SceneFixture {
    OWindow* window = nullptr;
    std::vector<Sprite*> sprites;
    SceneFixture() {
        SetExternalFrameScheduler(true);
        gw::headless::KeepPresentLog(false);
        CreationSettings().styleFlags = 7;
        CreationSettings().requestedWidth = 800;
        CreationSettings().requestedHeight = 600;
        CreationSettings().backgroundColour = 0xFFC0C0;
        window = new OWindow(nullptr);
        window->Create();
        for (int i = 0; i < 20; ++i) {
            auto* s = new Sprite(30.0f * i + 10, 25.0f * i + 10);
            window->AddObject(s);
            sprites.push_back(s);
        }
        window->Redraw();
    }
    ~SceneFixture() { window->Dispose(); }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_MoveSpritesDirtyVsFullRedraw(benchmark::State& state) {
    SceneFixture scene;
    int step = 0;
    auto moveAll = [&] {
        const float dx = (step++ & 1) ? -3.0f : 3.0f;
        for (Sprite* s : scene.sprites) s->MoveBy(dx, 2 * dx, 0);
    };
    const auto start = Clock::now();
    for (auto _ : state) {
        moveAll();
        scene.window->Redraw();
    }
    const double dirty = Seconds(Clock::now() - start);
    // Baseline, the same number of frames: the same moves, then the whole client area repainted.
    const auto t0 = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        moveAll();
        scene.window->AddDirtyRect({0, 0, scene.window->width, scene.window->height});
        scene.window->Redraw();
    }
    const double full = Seconds(Clock::now() - t0);
    state.counters["ratio"] = full > 0 ? dirty / full : 0;
    state.counters["full_ns"] = benchmark::Counter(full * 1e9, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MoveSpritesDirtyVsFullRedraw);

void Blit24(std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>& src, int w, int h, int stride) {
    Blit(dst.data(), src.data(), 0, 0, w, h, 0, 0, w, h, stride, stride, 0, 0xFFFFFFFF, 24);
}

void BM_Blit24VsMemcpy(benchmark::State& state) {
    const int w = 640, h = 480, stride = ((24 * w + 31) & ~31) / 8;
    std::vector<std::uint8_t> src(static_cast<std::size_t>(stride) * h, 0x5A), dst(src.size(), 0);
    const auto start = Clock::now();
    for (auto _ : state) {
        Blit24(dst, src, w, h, stride);
        benchmark::ClobberMemory();
    }
    const double blit = Seconds(Clock::now() - start);
    // Baseline: memcpy of the same bytes, row by row, as often.
    const auto t0 = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        for (int y = 0; y < h; ++y)
            std::memcpy(&dst[static_cast<std::size_t>(y) * stride], &src[static_cast<std::size_t>(y) * stride],
                        static_cast<std::size_t>(w) * 3);
        benchmark::ClobberMemory();
    }
    const double copy = Seconds(Clock::now() - t0);
    state.counters["ratio"] = copy > 0 ? blit / copy : 0;
    state.counters["memcpy_ns"] = benchmark::Counter(copy * 1e9, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 3);
}
BENCHMARK(BM_Blit24VsMemcpy);

}  // namespace
