// The window-free game: state, playfield and random generator, with the operations the game window calls.
#pragma once

#include <cstdint>
#include <string>

#include "rules/Body.h"
#include "rules/GameState.h"
#include "rules/Playfield.h"
#include "rules/Random.h"
#include "storage/ProgressStore.h"

namespace gw::rules {

class GameLogic {
public:
    // clientWidth is the game window's client width (794 for its 800 x 600 outer size).
    GameLogic(BodyScene& scene, const Prototypes& prototypes, float clientWidth);

    // Clears the playfield, builds the current level's layout and spawns its atoms; the clock restarts.
    // The window then sets its level label and redraws. Pending and scheduling flags are left alone.
    void StartLevel();

    // The simulation part of the frame tick: clock, mouse speed, collisions, bounces, holes, counting,
    // closing, the win (which records the best time and saves progress) and the new-level schedule.
    // The window then shows ClockSeconds() and runs the engine's own tick, which moves the bodies.
    void Tick(std::uint32_t now, int cursorX, int cursorY);

    // The game's part of a mouse move over the window: slides the holes. Opening a pending new-level
    // dialog is the window's part (see TakeNewLevelPending).
    void MouseMoved(int x, int y);

    // True, and cleared, when the new-level dialog is due at this input event.
    bool TakeNewLevelPending();

    int ClockSeconds() const { return state.elapsed / 1000; }

    // Through `store`; without one nothing is read and nothing is written. LoadProgress reads the line
    // into the state and keeps the store's answer in `loadResult`; true when a line was read.
    bool LoadProgress();
    // Hands the progress line to the store and lets `saves` follow it. True only when the store reported
    // it kept before returning; a store that finishes later reports through `saves` alone, so a save
    // still under way is never taken for a kept one.
    bool SaveProgress();

    GameState state;
    Playfield field;
    Random random;
    storage::ProgressStore* store = nullptr;
    // A daily challenge: its win changes no best time and saves no progress.
    bool daily = false;
    storage::SaveTracker saves;
    storage::ProgressStore::LoadResult loadResult = storage::ProgressStore::LoadResult::kAbsent;

private:
    void CheckWin(std::uint32_t now);
};

}  // namespace gw::rules
