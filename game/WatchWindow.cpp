// Watching a run: the inputs fed to the rules of the real game window at the times they were recorded,
// the engine's frame run at each tick's recorded clock when the recording had one.
#include "game/WatchWindow.h"

#include "engine/FrameThread.h"
#include "clipfile/ClipFile.h"
#include "graph/Obitmap.h"
#include "rules/Replay.h"

namespace gw::game {

namespace {

constexpr int kMarkerSize = 11;
constexpr float kMarkerDepth = -100.0f;  // in front of everything

// A small ring with a light centre, drawn in code (the key colour, black, is left out).
gw::clipfile::Image MarkerImage() {
    gw::clipfile::Image image;
    image.width = kMarkerSize;
    image.height = -kMarkerSize;
    image.key = 0;
    image.pixels.assign(static_cast<std::size_t>(image.stride()) * kMarkerSize, 0);
    const float centre = (kMarkerSize - 1) * 0.5f;
    for (int y = 0; y < kMarkerSize; ++y) {
        for (int x = 0; x < kMarkerSize; ++x) {
            const float dx = x - centre, dy = y - centre, d2 = dx * dx + dy * dy;
            if (d2 <= 2.5f * 2.5f) {
                image.setPixel(x, y, 0xFFFFFF);
            } else if (d2 <= 5.2f * 5.2f) {
                image.setPixel(x, y, 0x202020);
            }
        }
    }
    return image;
}

// A progress store that loads nothing and keeps nothing: a watched run changes no progress and no run.
// It holds no state, so every watch window shares the one instance.
class NothingKept final : public gw::storage::ProgressStore {
public:
    LoadResult Load(std::string& line) override {
        line.clear();
        return LoadResult::kAbsent;
    }
    void Save(const std::string&, SaveDone done) override {
        if (done) done(false);
    }
};

gw::storage::ProgressStore& NothingKeptStore() {
    static NothingKept store;
    return store;
}

}  // namespace

WatchWindow::WatchWindow(gw::rules::RecordedRun run)
    : OGameWindow(NothingKeptStore(), gw::storage::SaveTracker{}), run_(std::move(run)) {}

bool WatchWindow::Create() {
    // Held from before the window joins the frame thread's roster until the run's start is set up: a
    // frame pass in between would feed the run's first inputs to a game still at the window's own
    // start, and the watch would end at another time than the run.
    gw::canvas::EngineLock engine;
    if (!OGameWindow::Create()) return false;
    // The run must meet the sizes it was played with, or it would play another game here.
    const gw::rules::RunHeader& h = run_.header;
    const gw::rules::Prototypes& p = game_->field.prototypes;
    auto same = [](const gw::rules::Body* body, const std::array<std::uint16_t, 2>& size) {
        return body->Width() == size[0] && body->Height() == size[1];
    };
    bool fits = width == static_cast<float>(h.clientWidth) && same(p.atoms[0], h.atom);
    for (int k = 0; k < 3; ++k) {
        fits = fits && same(p.horizontalBars[k], h.horizontalBars[k]) &&
               same(p.verticalBars[k], h.verticalBars[k]) &&
               same(p.horizontalHoles[k], h.horizontalHoles[k]) &&
               same(p.verticalHoles[k], h.verticalHoles[k]);
    }
    if (!fits) {
        errorCode = 2;
        return false;
    }
    gw::rules::TakeRunStart(*game_, h);
    StartLevel();

    marker_ = new OBitmap;
    marker_->LoadImage(MarkerImage());
    AddObject(marker_);
    PlaceMarker(h.lastCursorX, h.lastCursorY);
    Redraw();
    return true;
}

void WatchWindow::PlaceMarker(int x, int y) {
    if (OGraph::IsAlive(marker_))
        marker_->SetPosition(x - kMarkerSize / 2, y - kMarkerSize / 2, kMarkerDepth);
}

void WatchWindow::Feed(const gw::rules::RunInput& input) {
    if (input.kind == gw::rules::RunInput::Kind::kMove) {
        game_->MouseMoved(input.x, input.y);
        PlaceMarker(input.x, input.y);
        return;
    }
    PlaceMarker(input.x, input.y);
    game_->Tick(input.clock, input.x, input.y);
    ShowClock();
    // The engine's frame at the recorded clock, due exactly when the recording's was: a frame moves
    // every body by its velocity as it did then.
    lastFrameTime = input.frame ? input.clock - 1000 : input.clock;
    OWindow::Tick(input.clock);
}

void WatchWindow::Tick(std::uint32_t now) {
    gw::canvas::EngineLock engine;
    if (!game_ || closeRequest || done_) return;
    if (!clockSet_) {
        start_ = now;
        clockSet_ = true;
    }
    const std::uint32_t played = now - start_;
    bool fed = false;
    for (; next_ < run_.inputs.size(); ++next_) {
        const gw::rules::RunInput& input = run_.inputs[next_];
        if (input.kind == gw::rules::RunInput::Kind::kTick && input.clock - run_.header.firstClock > played)
            break;
        Feed(input);
        fed = true;
    }
    if (fed) Redraw();
    if (next_ == run_.inputs.size()) {
        done_ = true;
        if (onDone) onDone(*this);
    }
}

void WatchWindow::MouseMoved(int, int) {}

void WatchWindow::KeyDown(int code, int, int) {
    if (code == kEscape) closeRequest = true;
}

void WatchWindow::Command(gw::engine::WindowControl*, std::uint16_t) {}

void WatchWindow::QueryClose(bool& allow) {
    closeRequest = true;
    allow = false;
}

}  // namespace gw::game
