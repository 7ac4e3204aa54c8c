// Hole sliding, room counting and closing, and the schedule of the new-level dialog.
#include "rules/Rooms.h"

namespace gw::rules {

namespace {

// Changes the playfield's bodies, the rooms and the game state in place. CloseRooms compares the
// counts that CountAtomInRoom gathers, so all atoms must be counted before it runs.
// ScheduleNewLevel is separate from both: it reads the win and its time and raises a flag once
// this delay has passed.
constexpr std::uint32_t kNewLevelDelayMs = 3000;

}  // namespace

void SlideHoles(Playfield& field, int x, int y) {
    for (std::size_t i = 0; i < field.verticalHoles.size(); ++i) {
        Body& hole = *field.verticalHoles[i];
        const Body& bar = *field.verticalBars[i];
        hole.SetPosition(hole.X(),
                         static_cast<float>(y) - hole.Height() * 0.5f + static_cast<float>(hole.Tag()),
                         kHoleDepth);
        if (hole.Y() < bar.Y()) hole.SetPosition(hole.X(), bar.Y(), kHoleDepth);
        // With a bar from 100 to 300, a hole 40 high and no offset, a cursor at 290 puts the hole
        // at 270 to 310; this pulls it back to 260.
        if (bar.Y() + bar.Height() < hole.Y() + hole.Height()) {
            hole.SetPosition(hole.X(), bar.Y() + bar.Height() - hole.Height(), kHoleDepth);
        }
    }
    for (std::size_t i = 0; i < field.horizontalHoles.size(); ++i) {
        Body& hole = *field.horizontalHoles[i];
        const Body& bar = *field.horizontalBars[i];
        hole.SetPosition(static_cast<float>(x) - hole.Width() * 0.5f + static_cast<float>(hole.Tag()),
                         hole.Y(), kHoleDepth);
        if (hole.X() < bar.X()) hole.SetPosition(bar.X(), hole.Y(), kHoleDepth);
        if (bar.X() + bar.Width() < hole.X() + hole.Width()) {
            hole.SetPosition(bar.X() + bar.Width() - hole.Width(), hole.Y(), kHoleDepth);
        }
    }
}

void CountAtomInRoom(ORoom& room, const Body& atom, float atomWidth) {
    const float x = atom.X(), y = atom.Y();
    // The atom's width serves as its extent on both axes.
    const bool touches =
        x + atomWidth >= room.left && x <= room.right && y + atomWidth >= room.top && y <= room.bottom;
    if (!touches) return;
    if (room.colour == 0) {
        room.colour = atom.Tag();
        room.count = 1;
    } else if (room.colour == atom.Tag()) {
        room.count += 1;
    } else {
        // The colour stays, so later atoms of that colour still add one; kForeignCount must lie
        // where such additions cannot reach atomsPerColour.
        room.count = ORoom::kForeignCount;
    }
}

void CloseRooms(Playfield& field, GameState& state) {
    for (ORoom& room : field.rooms) {
        // Skipping closed rooms keeps closedCount from counting a room twice.
        if (room.closed || room.count != state.atomsPerColour) continue;
        for (Body* hole : room.holes) hole->SetVisible(false);
        room.closed = true;
        state.closedCount += 1;
    }
}

void ScheduleNewLevel(GameState& state, std::uint32_t now) {
    // Exactly 3000 ms is still too early, 3001 is enough; the unsigned difference stays right when
    // the clock wraps past zero.
    if (state.finished && state.dialogScheduled == 0 && now - state.finishTime > kNewLevelDelayMs) {
        state.newLevelPending = true;
        state.dialogScheduled = 1;
    }
}

}  // namespace gw::rules
