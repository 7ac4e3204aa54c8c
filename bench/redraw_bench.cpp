// Redraw cost of a game-like scene (moving atoms, a ticking clock, walls) against a full repaint of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Baseline.h"
#include "engine/FrameThread.h"
#include "engine/RedrawPlan.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "clipfile/ClipFile.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"

namespace {

namespace cf = gw::clipfile;

constexpr std::uint32_t kKey = 0xFF00FF;

// A one-frame clip of a w x h image: a shaded disc on the key colour when `round`, else solid.
OClip* MakeClip(int w, int h, std::uint32_t rgb, bool round) {
    cf::Clip clip;
    cf::Image image = cf::Image::Make24(w, h, kKey);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double ex = (x + 0.5 - w / 2.0) / (w / 2.0), ey = (y + 0.5 - h / 2.0) / (h / 2.0);
            const bool inside = !round || ex * ex + ey * ey <= 1.0;
            image.setPixel(x, y, inside ? rgb - static_cast<std::uint32_t>(x + y) : kKey);
        }
    clip.images.push_back(std::move(image));
    clip.frames.push_back(cf::Frame{});
    const std::vector<std::uint8_t> bytes = cf::WriteClip(clip);
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    auto* object = new OClip;
    if (!object->LoadStream(stream, static_cast<std::int32_t>(bytes.size()))) {
        delete object;
        return nullptr;
    }
    return object;
}

struct GameScene {
    OWindow* window = nullptr;
    std::vector<OClip*> atoms;
    OText* clock = nullptr;
    int frame = 0;

    // `atoms` atoms: the first 20 where level 10 has them, the rest spread over the playfield.
    explicit GameScene(int atomCount = 20) {
        gw::headless::KeepPresentLog(false);
        gw::engine::WindowCreation().styleFlags = 7;
        gw::engine::WindowCreation().requestedWidth = 800;
        gw::engine::WindowCreation().requestedHeight = 600;
        gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
        window = new OWindow(nullptr);
        window->Create();
        // Walls: the frame bars around the playfield and two inner bars, behind everything else.
        const struct {
            float x, y;
            int w, h;
        } walls[] = {{7, 50, 780, 10},   {7, 530, 780, 10},  {7, 50, 10, 480},
                     {777, 50, 10, 480}, {397, 50, 10, 480}, {7, 290, 780, 10}};
        for (const auto& wall : walls)
            if (OClip* bar = MakeClip(wall.w, wall.h, 0x406080, false)) {
                window->AddObject(bar);
                bar->SetPosition(wall.x, wall.y, 2);
            }
        for (int i = 0; i < atomCount; ++i)
            if (OClip* atom = MakeClip(20, 20, 0xC04040 + 0x000808 * (i % 20), true)) {
                window->AddObject(atom);
                if (i < 20)
                    atom->SetPosition(30.0f + 36 * i, 70.0f + 21 * i, 1);
                else
                    atom->SetPosition(30.0f + (i * 37) % 720, 70.0f + (i * 53) % 440, 1);
                atoms.push_back(atom);
            }
        clock = new OText("0:00");
        window->AddObject(clock);
        clock->SetPosition(700, 10, 1);
        window->Redraw();
    }
    ~GameScene() { window->Dispose(); }

    // One frame of play at 50 frames a second: every atom moves a few pixels; the clock ticks once a second.
    void Step() {
        const float d = (frame & 1) ? -3.0f : 3.0f;
        for (OClip* atom : atoms) atom->MoveBy(d, 2 * d, 0);
        ++frame;
        if (frame % 50 != 0) return;  // the clock shows the next second once every 50 frames
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", frame / 3000 % 10, frame / 50 % 60);
        clock->SetText(text);
    }
};

// Best nanoseconds per Redraw over batches of frames: each frame moves the scene (not timed), marks the
// whole client area dirty when `full`, and is redrawn (timed). The two kinds alternate batch by batch,
// so that both see the same load on a shared machine.
std::pair<double, double> BestRedrawNanoseconds(GameScene& scene, int frames = 50, int rounds = 9) {
    auto batch = [&](bool full) {
        std::chrono::duration<double, std::nano> took{0};
        for (int f = 0; f < frames; ++f) {
            scene.Step();
            if (full)
                scene.window->AddDirtyRect({0, 0, static_cast<float>(scene.window->width),
                                            static_cast<float>(scene.window->height)});
            const auto start = std::chrono::steady_clock::now();
            scene.window->Redraw();
            took += std::chrono::steady_clock::now() - start;
        }
        return took.count() / frames;
    };
    double incremental = 1e30, full = 1e30;
    for (int round = 0; round < rounds; ++round) {
        incremental = std::min(incremental, batch(false));
        full = std::min(full, batch(true));
    }
    return {incremental, full};
}

// The least any redraw of a frame can cost: one plain copy of every row of every rectangle it
// presents for each of its three passes (clear, draw, present), timed on the rectangles one
// incremental frame of the scene actually presented.
double CopyFloorNanoseconds(GameScene& scene) {
    gw::headless::KeepPresentLog(true);
    gw::headless::ClearPresentLog();
    scene.Step();
    scene.window->Redraw();
    const std::vector<gw::headless::PresentRecord> rects = gw::headless::PresentLog();
    gw::headless::KeepPresentLog(false);
    const int stride = scene.window->width * 3;
    std::vector<std::uint8_t> from(static_cast<std::size_t>(stride) * scene.window->height, 0x5A);
    std::vector<std::uint8_t> to(from.size());
    return gw::bench::BestNanosecondsPerCall(200, [&] {
        for (int pass = 0; pass < 3; ++pass)
            for (const auto& r : rects)
                for (int row = r.y; row < r.y + r.h; ++row) {
                    const std::size_t at = static_cast<std::size_t>(row) * stride + 3 * r.x;
                    std::memcpy(to.data() + at, from.data() + at, static_cast<std::size_t>(r.w) * 3);
                }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
}

// ratio = the time of one incremental Redraw of a frame / the time of a Redraw of the whole client
// area for the same kind of frame; copy_floor_ratio = CopyFloorNanoseconds / that full redraw; rects =
// the rectangles one incremental frame presents.
void BM_GameSceneRedrawVsFullRepaint(benchmark::State& state) {
    GameScene scene;
    for (auto _ : state) {
        scene.Step();
        scene.window->Redraw();
    }
    const auto [redrawNs, repaintNs] = BestRedrawNanoseconds(scene);
    const double floorNs = CopyFloorNanoseconds(scene);
    state.counters["ratio"] = repaintNs > 0 ? redrawNs / repaintNs : 0;
    state.counters["full_ns"] = repaintNs;
    state.counters["redraw_ns"] = redrawNs;
    state.counters["copy_floor_ratio"] = repaintNs > 0 ? floorNs / repaintNs : 0;
}
BENCHMARK(BM_GameSceneRedrawVsFullRepaint);

// Best nanoseconds per Redraw of a frame under each plan in `plans`, timed in alternating batches of
// frames so that every plan sees the same load.
std::vector<double> BestPlanNanoseconds(GameScene& scene, const std::vector<gw::engine::RedrawPlan>& plans,
                                        int frames = 40, int rounds = 9) {
    std::vector<double> best(plans.size(), 1e30);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t p = 0; p < plans.size(); ++p) {
            gw::engine::SetRedrawPlan(plans[p]);
            std::chrono::duration<double, std::nano> took{0};
            for (int f = 0; f < frames; ++f) {
                scene.Step();
                const auto start = std::chrono::steady_clock::now();
                scene.window->Redraw();
                took += std::chrono::steady_clock::now() - start;
            }
            best[p] = std::min(best[p], took.count() / frames);
        }
    gw::engine::SetRedrawPlan(gw::engine::RedrawPlan::Cheapest);
    return best;
}

// The redraw as the program runs it (the cheapest plan by its estimate) at a number of atoms, against
// the cheaper of the two it chooses between: each dirty rectangle alone and a full repaint of the same
// frame. ratio = redraw / that cheaper one (goal <= 1.05 at every number of atoms);
// incremental_ratio = each rectangle alone / a full repaint.
void BM_RedrawAgainstTheCheaperPlan(benchmark::State& state) {
    GameScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Step();
        scene.window->Redraw();
    }
    const std::vector<double> ns =
        BestPlanNanoseconds(scene, {gw::engine::RedrawPlan::Cheapest, gw::engine::RedrawPlan::Incremental,
                                    gw::engine::RedrawPlan::Full});
    const double cheaper = std::min(ns[1], ns[2]);
    state.counters["ratio"] = cheaper > 0 ? ns[0] / cheaper : 0;
    state.counters["redraw_ns"] = ns[0];
    state.counters["incremental_ns"] = ns[1];
    state.counters["full_ns"] = ns[2];
    state.counters["incremental_ratio"] = ns[2] > 0 ? ns[1] / ns[2] : 0;
    state.SetLabel("goal: ratio <= 1.05");
}
BENCHMARK(BM_RedrawAgainstTheCheaperPlan)->Arg(20)->Arg(40)->Arg(80)->Arg(160)->Arg(320);

}  // namespace
