// Plays a recorded run on plain bodies, window-free, and hashes the state it reaches: what gwsim
// --replay, the corpus tests and a server verifying a published time build on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rules/GameLogic.h"
#include "rules/Run.h"

namespace gw::rules {

// A 64-bit FNV-1a hash of everything the rules keep for the level being played: clock, win, mouse
// state, every atom (position, velocity, colour), every hole (position, shown) and every room.
// Floats enter by their bit patterns, so equal hashes mean equal states, bit for bit.
std::uint64_t StateHash(const GameLogic& game);

struct ReplayResult {
    int level = 0;
    bool won = false;
    std::int32_t levelTimeMs = 0;
    std::uint32_t ticks = 0;
    std::uint64_t finalHash = 0;
    // The play itself: the start's generator state, the ticks and the final state without the engine
    // clock's own reading. Every copy of one play has it, however its moves are spelt and wherever its
    // clock starts; another play almost surely has another.
    std::uint64_t playHash = 0;
    // The file's outcome footer says the same (won, level time, ticks, final hash).
    bool matches = false;
};

// The rules set up as the run's header says, with the level started; the caller feeds the inputs.
// Gives `game` what the run's level starts from besides its bodies (the level, the inherited mouse speed
// and cursor, the generator's state); the caller then starts the level.
void TakeRunStart(GameLogic& game, const RunHeader& header);

class RunPlayer {
public:
    explicit RunPlayer(const RunHeader& header);
    ~RunPlayer();
    // One input as the game window gave it: a move slides the holes; a tick runs the rules' tick and,
    // when a frame fell due, moves the bodies as the engine does.
    void Play(const RunInput& input);
    GameLogic& Game() { return *game_; }
    std::uint32_t Ticks() const { return ticks_; }

private:
    struct Bodies;
    std::unique_ptr<Bodies> bodies_;
    std::unique_ptr<GameLogic> game_;
    std::uint32_t ticks_ = 0;
};

// Called after every tick with the tick's number (from 1) and the state it left.
using TickObserver = std::function<void(std::uint32_t tick, const GameLogic& game)>;

// Plays every input of `run`.
ReplayResult Replay(const RecordedRun& run, const TickObserver& observer = {});

// The whole check of a run file: read it, play it, compare with its footer. A refused file leaves
// `result` empty and says why.
RunRefusal ReplayFile(const std::string& bytes, ReplayResult& result);

}  // namespace gw::rules
