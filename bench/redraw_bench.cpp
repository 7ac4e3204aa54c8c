// Redraw cost of a game-like scene (moving atoms, a ticking clock, walls) against a full repaint of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Baseline.h"
#include "engine/Oframe.h"
#include "engine/Owindow.h"
#include "engine/platform/headless/Headless.h"
#include "graph/Clipfile.h"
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

  GameScene() {
    SetExternalFrameScheduler(true);
    gw::headless::KeepPresentLog(false);
    CreationSettings().styleFlags = 7;
    CreationSettings().requestedWidth = 800;
    CreationSettings().requestedHeight = 600;
    CreationSettings().backgroundColour = 0xFFC0C0;
    window = new OWindow(nullptr);
    window->Create();
    // Walls: the frame bars around the playfield and two inner bars, behind everything else.
    const struct { float x, y; int w, h; } walls[] = {
        {7, 50, 780, 10}, {7, 530, 780, 10}, {7, 50, 10, 480}, {777, 50, 10, 480}, {397, 50, 10, 480}, {7, 290, 780, 10}};
    for (const auto& wall : walls)
      if (OClip* bar = MakeClip(wall.w, wall.h, 0x406080, false)) {
        window->AddObject(bar);
        bar->SetPosition(wall.x, wall.y, 2);
      }
    for (int i = 0; i < 20; ++i)
      if (OClip* atom = MakeClip(20, 20, 0xC04040 + 0x000808 * i, true)) {
        window->AddObject(atom);
        atom->SetPosition(30.0f + 36 * i, 70.0f + 21 * i, 1);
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

// ratio = the incremental redraw's time / the time of repainting the whole client area for the same frame.
void BM_GameSceneRedrawVsFullRepaint(benchmark::State& state) {
  GameScene scene;
  auto redraw = [&] {
    scene.Step();
    scene.window->Redraw();
  };
  auto repaint = [&] {
    scene.Step();
    scene.window->AddDirtyRect({0, 0, scene.window->width, scene.window->height});
    scene.window->Redraw();
  };
  for (auto _ : state) redraw();
  const auto [redrawNs, repaintNs] = gwbench::BestPairedNanoseconds(50, redraw, repaint);
  state.counters["ratio"] = repaintNs > 0 ? redrawNs / repaintNs : 0;
  state.counters["full_ns"] = repaintNs;
}
BENCHMARK(BM_GameSceneRedrawVsFullRepaint);

}  // namespace
