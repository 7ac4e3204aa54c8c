// Records each level run as the game window plays it and hands the finished run file to the progress
// store: runs/last.gwrun for every run, runs/level-NN.gwrun for a win that sets the level's best time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rules/GameLogic.h"
#include "rules/Run.h"

namespace gw::rules {

class RunRecorder {
public:
    RunRecorder();
    ~RunRecorder();

    // Ends the run under way (as a run not won) and starts the level through the rules, recording its
    // run from here. `clientHeight` is the window's, which bounds the pointer positions with the width.
    void StartLevel(GameLogic& game, int clientHeight);
    // The window gave the rules a mouse move.
    void Move(int x, int y);
    // The window ran the rules' tick at `now` with that cursor, and then the engine's tick, which moved
    // the bodies when `frame`. A tick that wins the level ends the run.
    void Tick(GameLogic& game, std::uint32_t now, int cursorX, int cursorY, bool frame);
    // The run under way ends without a win (the player quits, or the window closes).
    void End(GameLogic& game);

    bool Recording() const { return encoder_ != nullptr; }
    // The file of the last run that ended in a win, handed over once (empty when none since).
    std::string TakeWonRun() { return std::move(wonRun_); }
    // The name a won run with a new best time of `level` is also kept under.
    static std::string LevelRunName(int level);
    static constexpr const char* kLastRunName = "last.gwrun";

private:
    void Finish(GameLogic& game, bool won);

    std::unique_ptr<RunEncoder> encoder_;
    int clientWidth_ = 0, clientHeight_ = 0;
    int level_ = 0;
    int bestAtStart_ = 0;
    std::string wonRun_;
};

}  // namespace gw::rules
