// The ten level layouts, the atom spawn grid and their velocities.
#pragma once

#include "rules/GameState.h"
#include "rules/Playfield.h"
#include "rules/Random.h"

namespace gw::rules {

// Rows: each colour fills one horizontal row; columns: each colour fills one vertical column.
enum class AtomGrid { kRows, kColumns };

struct LevelParameters {
    int colours;
    int atomsPerColour;
    float speed;
    AtomGrid grid;
};

// The row of the level table for level 1 to kLevelCount; out-of-range levels read as level 1.
const LevelParameters& LevelTable(int level);

// The whole-number lines that every wall and room is built on.
struct ReferenceLines {
    int xL, xR, xC, xThird, xTwoThirds, xQuarter, xThreeQuarters;
    int yT, yB, yC, yThird, yTwoThirds, yQuarter;

    static ReferenceLines For(const PlayfieldRect& rect);
};

// Sets the level's colours, atoms per colour and speed, makes its walls and adds its rooms.
void BuildLayout(Playfield& field, GameState& state, int level);

// Clones, places and launches the atoms of the current level parameters, in spawn order.
void SpawnAtoms(Playfield& field, const GameState& state, AtomGrid grid, Random& random);

}  // namespace gw::rules
