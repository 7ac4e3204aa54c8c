// The one game state record shared by the playfield rules, the game window and the dialogs.
#pragma once

#include <cstdint>

#include "rules/Progress.h"

namespace gw::rules {

// The persisted part (level, sound flag, best times) comes from Progress.
struct GameState : Progress {
    int levelCount = kLevelCount;
    // Set three seconds after a win: the next mouse or key event opens the new-level dialog.
    bool newLevelPending = false;

    // Parameters of the current level, set by its layout.
    int colours = 4;
    int atomsPerColour = 20;
    float speed = 1.0f;

    // The level Start level last built. The levels window changes `level` as soon as a box is clicked,
    // before anything is started; a win is credited to the level on the playfield, and the next level
    // follows it.
    int playedLevel = 1;

    int closedCount = 0;           // rooms closed so far in this level
    std::int32_t elapsed = 0;      // milliseconds played in this level
    bool finished = false;         // this level is won
    std::uint32_t finishTime = 0;  // engine time of the win
    int dialogScheduled = 0;       // the new-level dialog has been scheduled for this win

    // Smoothed cursor speed in pixels per tick, and the cursor it was measured from.
    int mouseSpeedX = 0;
    int mouseSpeedY = 0;
    int lastCursorX = 0;
    int lastCursorY = 0;

    std::uint32_t lastTickTime = 0;
    // Cleared by Start level as well: the first tick of a level only notes the time, so a pause before
    // the level started (a dialog left open) is not counted in it.
    bool tickSeen = false;
};

// The progress a save keeps: the level on the playfield (just won, or being played at the quit), not
// a box ticked in the levels window without Ok, which has started nothing.
inline Progress KeptProgress(const GameState& state) {
    Progress kept = state;
    if (state.playedLevel >= 1 && state.playedLevel <= kLevelCount) kept.level = state.playedLevel;
    return kept;
}

}  // namespace gw::rules
