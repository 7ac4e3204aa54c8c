// The recorder: a header from the rules' state before the level starts, inputs as they come, and the
// file handed to the store's saving side when the run ends.
#include "rules/Recorder.h"

#include <cmath>
#include <cstdio>

#include "rules/Replay.h"

namespace gw::rules {

namespace {

// A sprite size the file can carry (whole pixels); false for anything else, which is then not recorded.
bool SizeOf(const Body* body, std::array<std::uint16_t, 2>& size) {
    const float w = body->Width(), h = body->Height();
    if (!(w >= 1 && h >= 1 && w <= 8192 && h <= 8192) || std::floor(w) != w || std::floor(h) != h)
        return false;
    size = {{static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)}};
    return true;
}

bool HeaderFor(const GameLogic& game, int clientHeight, RunHeader& header) {
    const Prototypes& p = game.field.prototypes;
    bool ok = SizeOf(p.atoms[0], header.atom);
    for (int k = 0; k < 3; ++k) {
        ok = ok && SizeOf(p.horizontalBars[k], header.horizontalBars[k]) &&
             SizeOf(p.verticalBars[k], header.verticalBars[k]) &&
             SizeOf(p.horizontalHoles[k], header.horizontalHoles[k]) &&
             SizeOf(p.verticalHoles[k], header.verticalHoles[k]);
    }
    // The playfield's right edge is the client width less 7.
    const float width = game.field.rect.right + 7.0f;
    if (!ok || std::floor(width) != width || width < 16 || width > 8192) return false;
    header.clientWidth = static_cast<int>(width);
    header.clientHeight = clientHeight;
    header.randomState = game.random.State();
    header.mouseSpeedX = game.state.mouseSpeedX;
    header.mouseSpeedY = game.state.mouseSpeedY;
    header.lastCursorX = game.state.lastCursorX;
    header.lastCursorY = game.state.lastCursorY;
    return clientHeight >= 1 && clientHeight <= 8192;
}

bool InReach(int v, int size) { return v >= -kPointerReach && v <= size + kPointerReach; }

}  // namespace

RunRecorder::RunRecorder() = default;
RunRecorder::~RunRecorder() = default;

std::string RunRecorder::LevelRunName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level-%02d.gwrun", level);
    return name;
}

void RunRecorder::StartLevel(GameLogic& game, int clientHeight) {
    End(game);
    RunHeader header;
    const bool recordable = HeaderFor(game, clientHeight, header);
    game.StartLevel();
    if (!recordable) return;
    header.level = game.state.playedLevel;
    clientWidth_ = header.clientWidth;
    clientHeight_ = header.clientHeight;
    level_ = header.level;
    bestAtStart_ = game.state.bestTimes[static_cast<std::size_t>(level_ - 1)];
    encoder_ = std::make_unique<RunEncoder>(header);
}

void RunRecorder::Move(int x, int y) {
    if (!encoder_) return;
    // A position no reader would take is never written: the run is dropped instead.
    if (!InReach(x, clientWidth_) || !InReach(y, clientHeight_)) {
        encoder_.reset();
        return;
    }
    encoder_->Move(x, y);
}

void RunRecorder::Tick(GameLogic& game, std::uint32_t now, int cursorX, int cursorY, bool frame) {
    if (!encoder_) return;
    if (!InReach(cursorX, clientWidth_) || !InReach(cursorY, clientHeight_)) {
        encoder_.reset();
        return;
    }
    encoder_->Tick(now, cursorX, cursorY, frame);
    if (game.state.finished) {
        Finish(game, true);
    } else if (encoder_->Size() + 64 > kMaxRunBytes) {
        // A level left running for days: what was played so far is kept as a run of its own.
        Finish(game, false);
    }
}

void RunRecorder::End(GameLogic& game) {
    if (encoder_) Finish(game, false);
}

void RunRecorder::Finish(GameLogic& game, bool won) {
    std::unique_ptr<RunEncoder> encoder = std::move(encoder_);
    // A level left before its first tick has no run worth keeping over the last one.
    if (encoder->Ticks() == 0 || !game.store) return;
    RunOutcome outcome;
    outcome.won = won;
    outcome.levelTimeMs = game.state.elapsed;
    outcome.finalHash = StateHash(game);
    const std::string bytes = encoder->Finish(outcome);
    game.store->SaveRun(kLastRunName, bytes, nullptr);
    if (won) wonRun_ = bytes;
    const int best = game.state.bestTimes[static_cast<std::size_t>(level_ - 1)];
    if (won && best < bestAtStart_) game.store->SaveRun(LevelRunName(level_), bytes, nullptr);
}

}  // namespace gw::rules
