// One tick's motion rules: mouse speed, atom-atom collisions, border bounce and wall hits.
#pragma once

#include <vector>

#include "rules/Body.h"
#include "rules/GameState.h"
#include "rules/Playfield.h"

namespace gw::rules {

// A smoothed mouse speed of this many pixels per tick along a wall's slide direction makes its holes solid.
inline constexpr int kPassingSpeedLimit = 20;

// The size every atom shares, taken from atom prototype 1.
struct AtomShape {
    float width;
    float height;
    float radius;
};

// Smooths the cursor's speed on both axes and remembers the cursor.
void UpdateMouseSpeed(GameState& state, int cursorX, int cursorY);

// Elastic collisions of equal masses between every pair that touches during the next frame.
void CollideAtoms(const std::vector<Body*>& atoms, float diameterSquared);

// Puts an atom that reaches the border within the next frame onto it and reflects it.
void BounceOffBorder(Body& atom, const AtomShape& shape, const PlayfieldRect& rect);

// Reflects an atom off a vertical wall, unless it passes through the wall's visible hole while the
// cursor moves slowly up and down (mouseSpeedY below the limit).
void HitVerticalWall(Body& atom, const AtomShape& shape, const Body& hole, const Body& bar, int mouseSpeedY);

// The mirror image for a horizontal wall, whose holes slide with the cursor's horizontal position.
void HitHorizontalWall(Body& atom, const AtomShape& shape, const Body& hole, const Body& bar,
                       int mouseSpeedX);

}  // namespace gw::rules
