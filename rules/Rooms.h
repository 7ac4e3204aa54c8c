// Sliding the holes with the cursor, counting atoms in rooms and closing the rooms.
#pragma once

#include "rules/Body.h"
#include "rules/GameState.h"
#include "rules/Playfield.h"

namespace gw::rules {

// Slides every hole along its bar: vertical holes to the cursor's height, horizontal ones to its
// horizontal position, each shifted by its slide offset and kept on its bar. Hidden holes slide too.
void SlideHoles(Playfield& field, int x, int y);

// Counts an atom in a room when it touches the room's rectangle (edges included).
void CountAtomInRoom(ORoom& room, const Body& atom, float atomWidth);

// Closes every open room that holds all atoms of one colour and nothing else: its holes are hidden.
void CloseRooms(Playfield& field, GameState& state);

// Sets new-level pending once, more than three seconds after a win.
void ScheduleNewLevel(GameState& state, std::uint32_t now);

}  // namespace gw::rules
