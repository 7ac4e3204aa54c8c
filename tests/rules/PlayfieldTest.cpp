// Playfield geometry, the ten layouts and the atom spawn, checked against the game window's 794-pixel width.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TestGame.h"
#include "rules/Levels.h"

namespace gw::rules {
namespace {

using testing::TestGame;

TEST(ReferenceLines, WholeNumbersForTheGameWindow) {
    // The right edge is 794 - 7 = 787 and the centre (7 + 787) / 2 = 397.
    const PlayfieldRect rect = PlayfieldRect::ForClientWidth(794.0f);
    EXPECT_EQ(rect.right, 787.0f);
    EXPECT_EQ(rect.centreX, 397.0f);
    EXPECT_EQ(rect.centreY, 250.0f);

    // The field is 780 by 480, so the thirds are 260 and 160 px and the quarters 195 and 120 px,
    // counted from the corner (7, 10).
    const ReferenceLines lines = ReferenceLines::For(rect);
    EXPECT_EQ(lines.xL, 7);
    EXPECT_EQ(lines.xR, 787);
    EXPECT_EQ(lines.xC, 397);
    EXPECT_EQ(lines.xThird, 267);
    EXPECT_EQ(lines.xTwoThirds, 527);
    EXPECT_EQ(lines.xQuarter, 202);
    EXPECT_EQ(lines.xThreeQuarters, 592);
    EXPECT_EQ(lines.yT, 10);
    EXPECT_EQ(lines.yB, 490);
    EXPECT_EQ(lines.yC, 250);
    EXPECT_EQ(lines.yThird, 170);
    EXPECT_EQ(lines.yTwoThirds, 330);
    EXPECT_EQ(lines.yQuarter, 130);
}

// The lines are whole numbers of pixels, so exact integer arithmetic says what they must be: the rules'
// floating point must give these on every build, for every window width a level can be built in.
TEST(ReferenceLines, EveryWidthGivesTheExactWholeNumbersOnEveryBuild) {
    int differing = 0;
    for (int width = 16; width <= 8192; ++width) {
        const ReferenceLines lines =
            ReferenceLines::For(PlayfieldRect::ForClientWidth(static_cast<float>(width)));
        // Integer division cuts off the fraction, and the factors 2 and 3 are applied before
        // dividing, which matters for the result. For width 800, w is 786: the third is 7 + 262 =
        // 269 and the three quarters 7 + 2358 / 4 = 596, where the exact value is 596.5.
        const int w = width - 14;  // R - L
        const ReferenceLines exact{7,         width - 7,     width / 2, 7 + w / 3, 7 + 2 * w / 3,
                                   7 + w / 4, 7 + 3 * w / 4, 10,        490,       250,
                                   170,       330,           130};
        const bool same = lines.xL == exact.xL && lines.xR == exact.xR && lines.xC == exact.xC &&
                          lines.xThird == exact.xThird && lines.xTwoThirds == exact.xTwoThirds &&
                          lines.xQuarter == exact.xQuarter && lines.xThreeQuarters == exact.xThreeQuarters &&
                          lines.yT == exact.yT && lines.yB == exact.yB && lines.yC == exact.yC &&
                          lines.yThird == exact.yThird && lines.yTwoThirds == exact.yTwoThirds &&
                          lines.yQuarter == exact.yQuarter;
        // The count goes up only for a width that differs, and the first five are named. The check
        // after the loop still gives the full number without flooding the output.
        if (!same && ++differing <= 5) ADD_FAILURE() << "client width " << width;
    }
    EXPECT_EQ(differing, 0);
}

// One row of the expected level table. One wall count serves for both bars and holes, because
// every bar has one hole at the same index.
struct LevelShape {
    int level, colours, atomsPerColour;
    float speed;
    std::size_t verticalWalls, horizontalWalls, rooms;
};

TEST(Layouts, EveryLevelHasItsParametersWallsAndRooms) {
    const LevelShape shapes[] = {
        {1, 2, 3, 1.0f, 1, 0, 1},   {2, 3, 3, 1.0f, 0, 2, 3}, {3, 3, 3, 1.0f, 1, 2, 3},
        {4, 3, 4, 1.1f, 3, 0, 3},   {5, 4, 4, 1.2f, 2, 2, 4}, {6, 3, 5, 1.2f, 4, 0, 2},
        {7, 3, 5, 1.3f, 0, 4, 2},   {8, 2, 5, 1.3f, 2, 2, 1}, {9, 3, 4, 1.5f, 6, 2, 5},
        {10, 2, 10, 1.5f, 1, 0, 1},
    };
    for (const LevelShape& shape : shapes) {
        SCOPED_TRACE(shape.level);
        TestGame t(shape.level);
        const Playfield& field = t.game.field;
        EXPECT_EQ(t.game.state.colours, shape.colours);
        EXPECT_EQ(t.game.state.atomsPerColour, shape.atomsPerColour);
        EXPECT_EQ(t.game.state.speed, shape.speed);
        EXPECT_EQ(field.verticalBars.size(), shape.verticalWalls);
        EXPECT_EQ(field.verticalHoles.size(), shape.verticalWalls);
        EXPECT_EQ(field.horizontalBars.size(), shape.horizontalWalls);
        EXPECT_EQ(field.horizontalHoles.size(), shape.horizontalWalls);
        EXPECT_EQ(field.rooms.size(), shape.rooms);
        // Each colour gets the same number of atoms, so level 10 with 2 colours of 10 has 20.
        EXPECT_EQ(field.atoms.size(), static_cast<std::size_t>(shape.colours * shape.atomsPerColour));
    }
}

// Corner and size of a bar and its hole, in the order of the numbers in the calls below. The hole
// is 14 px thick against the bar's 10, so it sticks out 2 px on either side.
struct WallPlace {
    float barX, barY, barW, barH, holeX, holeY, holeW, holeH;
    int offset;
};

void ExpectWall(const Body& bar, const Body& hole, const WallPlace& want) {
    EXPECT_EQ(bar.X(), want.barX);
    EXPECT_EQ(bar.Y(), want.barY);
    EXPECT_EQ(bar.Width(), want.barW);
    EXPECT_EQ(bar.Height(), want.barH);
    EXPECT_EQ(hole.X(), want.holeX);
    EXPECT_EQ(hole.Y(), want.holeY);
    EXPECT_EQ(hole.Width(), want.holeW);
    EXPECT_EQ(hole.Height(), want.holeH);
    // A hole's tag is the distance of its middle from the playfield's centre line; an atom's tag
    // is its colour.
    EXPECT_EQ(hole.Tag(), want.offset);
    EXPECT_TRUE(hole.Visible());
}

TEST(Layouts, WallsOfLevelFourStackTwoHalfBarsAtTwoThirds) {
    TestGame t(4);
    const Playfield& f = t.game.field;
    // A full-height bar centred on the playfield's middle line has offset 0; the half bars sit
    // 120 pixels above and below it.
    ExpectWall(*f.verticalBars[0], *f.verticalHoles[0], {262, 10, 10, 480, 260, 218, 14, 64, 0});
    // This bar runs from y 10 to 250. The hole's middle is 102 + 28 = 130, which is 120 above the
    // centre line at 250, hence -120.
    ExpectWall(*f.verticalBars[1], *f.verticalHoles[1], {522, 10, 10, 240, 520, 102, 14, 56, -120});
    ExpectWall(*f.verticalBars[2], *f.verticalHoles[2], {522, 250, 10, 240, 520, 342, 14, 56, 120});
}

TEST(Layouts, WallsAndRoomsOfLevelNine) {
    TestGame t(9);
    const Playfield& f = t.game.field;
    // The bar runs from y 10 to 170 and the hole's middle is 66 + 24 = 90, so the offset is 90 -
    // 250 = -160. Three such bars, stacked, fill the height of 480.
    ExpectWall(*f.verticalBars[0], *f.verticalHoles[0], {197, 10, 10, 160, 195, 66, 14, 48, -160});
    ExpectWall(*f.verticalBars[4], *f.verticalHoles[4], {587, 170, 10, 160, 585, 226, 14, 48, 0});
    ExpectWall(*f.verticalBars[5], *f.verticalHoles[5], {587, 330, 10, 160, 585, 386, 14, 48, 160});
    ExpectWall(*f.horizontalBars[1], *f.horizontalHoles[1], {202, 325, 390, 10, 369, 323, 56, 14, 0});

    // The middle room's doors, in the room's own order: W7, W8, W2, W5.
    const ORoom& middle = f.rooms[3];
    EXPECT_EQ(middle.left, 202);
    EXPECT_EQ(middle.top, 170);
    EXPECT_EQ(middle.right, 592);
    EXPECT_EQ(middle.bottom, 330);
    // The comparison is by address and order: a room must point at the field's own hole bodies,
    // not at copies. The hole in horizontal wall 0 belongs to both rooms checked here, so it is
    // one body shared by two rooms.
    const std::vector<Body*> doors = {f.horizontalHoles[0], f.horizontalHoles[1], f.verticalHoles[1],
                                      f.verticalHoles[4]};
    EXPECT_EQ(middle.holes, doors);
    const std::vector<Body*> topDoors = {f.horizontalHoles[0], f.verticalHoles[0], f.verticalHoles[3]};
    EXPECT_EQ(f.rooms[2].holes, topDoors);
}

TEST(Layouts, LevelEightBoxIsFreeOfTheBorderAndItsBarsOverhang) {
    TestGame t(8);
    const Playfield& f = t.game.field;
    const ORoom& box = f.rooms[0];
    EXPECT_EQ(box.left, 202);
    EXPECT_EQ(box.top, 170);
    EXPECT_EQ(box.right, 592);
    EXPECT_EQ(box.bottom, 330);
    ASSERT_EQ(box.holes.size(), 4u);
    // The bars run from 130 to 370 while the box ends at 170 and 330, so they stick out by 40 px
    // at either end without reaching the border at 10 and 490.
    EXPECT_EQ(f.verticalBars[0]->Y(), box.top - 40);
    EXPECT_EQ(f.verticalBars[0]->Y() + f.verticalBars[0]->Height(), box.bottom + 40);
    ExpectWall(*f.horizontalBars[0], *f.horizontalHoles[0], {202, 165, 390, 10, 369, 163, 56, 14, 0});
}

TEST(Layouts, LevelOneAndTenShareTheirWallAndRoom) {
    TestGame one(1), ten(10);
    // Both levels are held to the same numbers. Their one room is the left half, from the border
    // at 7 to the wall's middle line at 397.
    for (const TestGame* t : {&one, &ten}) {
        const Playfield& f = t->game.field;
        ExpectWall(*f.verticalBars[0], *f.verticalHoles[0], {392, 10, 10, 480, 390, 218, 14, 64, 0});
        ASSERT_EQ(f.rooms.size(), 1u);
        EXPECT_EQ(f.rooms[0].left, 7);
        EXPECT_EQ(f.rooms[0].right, 397);
        EXPECT_EQ(f.rooms[0].bottom, 490);
    }
}

TEST(Spawn, ColumnsGridOfLevelTwo) {
    // Each colour has a column 260 px wide, and each atom index a row 160 px high. The atom's top
    // left corner, not its centre, is put on the middle of its cell: atom 4, with i and j both 1,
    // is at (397, 250).
    TestGame t(2);
    const auto& atoms = t.game.field.atoms;
    // Spawn order: for each atom index, one atom of every colour.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const Body& atom = *atoms[j * 3 + i];
            EXPECT_EQ(atom.Tag(), i + 1);
            EXPECT_EQ(atom.X(), 7 + 130 + 260 * i);
            EXPECT_EQ(atom.Y(), 10 + 80 + 160 * j);
        }
    }
}

// Here the colours are rows 240 px high, with middles at 130 and 370, and the three atoms of a
// colour lie 260 px apart. Atom 5 is the third of colour 2, so its x is 137 + 520 = 657.
TEST(Spawn, RowsGridOfLevelOne) {
    TestGame t(1);
    const auto& atoms = t.game.field.atoms;
    EXPECT_EQ(atoms[0]->Tag(), 1);
    EXPECT_EQ(atoms[0]->X(), 137);
    EXPECT_EQ(atoms[0]->Y(), 130);
    EXPECT_EQ(atoms[1]->Tag(), 2);
    EXPECT_EQ(atoms[1]->X(), 137);
    EXPECT_EQ(atoms[1]->Y(), 370);
    EXPECT_EQ(atoms[5]->X(), 137 + 2 * 260);
}

TEST(Spawn, VelocitiesAreTwoOrThreeTimesTheSpeedWithBothSignsAndStillFrames) {
    std::set<float> seen;
    for (int level = 1; level <= kLevelCount; ++level) {
        TestGame t(level);
        const float speed = t.game.state.speed;
        for (const Body* atom : t.game.field.atoms) {
            for (float v : {atom->Vx(), atom->Vy()}) {
                // Exact comparison is meant: the spawn multiplies the speed by 2 or 3 and at most
                // turns the sign, so each value is one of four.
                EXPECT_TRUE(std::fabs(v) == 2 * speed || std::fabs(v) == 3 * speed) << v;
                if (level == 10) seen.insert(v);
            }
            // The cast isn't checked at run time, so it relies on the test game's atoms being
            // plain bodies.
            const auto& plain = static_cast<const PlainBody&>(*atom);
            EXPECT_EQ(plain.Depth(), kSpawnDepth);
            EXPECT_FALSE(plain.Playing());
        }
    }
    EXPECT_EQ(seen.size(), 4u);  // 20 atoms of level 10 show all of -4.5, -3, 3, 4.5
}

TEST(Spawn, EveryAtomDrawsFourNumbersInSpawnOrderMagnitudeThenSignPerAxis) {
    TestGame t(9);
    Random draws;  // the game's generator, seeded the same (0) and not used before the level started
    const float speed = t.game.state.speed;
    for (const Body* atom : t.game.field.atoms) {
        // Each declarator is finished before the next begins, so the draws come in a fixed order.
        // Inside one larger expression that order would be left to the compiler.
        const std::int32_t r1 = draws.Next(), r2 = draws.Next(), r3 = draws.Next(), r4 = draws.Next();
        // An odd second draw turns the sign, and the first picks the factor. With a speed of 1.5,
        // draws of 5 and 4 give 1.5 * 3 = 4.5. One draw more, less or out of place in the spawn
        // would shift the velocities of every later atom.
        EXPECT_EQ(atom->Vx(), (r2 % 2 ? -1 : 1) * speed * static_cast<float>(2 + r1 % 2));
        EXPECT_EQ(atom->Vy(), (r4 % 2 ? -1 : 1) * speed * static_cast<float>(2 + r3 % 2));
    }
}

TEST(Playfield, ClearEmptiesEveryListAndKeepsThePrototypes) {
    TestGame t(9);
    // Clear is followed by a new start below, because a count of 6 there shows both that the walls
    // can be built again and that none were left over from before.
    t.game.field.Clear();
    const Playfield& f = t.game.field;
    EXPECT_TRUE(f.atoms.empty());
    EXPECT_TRUE(f.verticalBars.empty());
    EXPECT_TRUE(f.verticalHoles.empty());
    EXPECT_TRUE(f.horizontalBars.empty());
    EXPECT_TRUE(f.horizontalHoles.empty());
    EXPECT_TRUE(f.rooms.empty());
    // Starting again clones from the same prototypes.
    t.game.StartLevel();
    EXPECT_EQ(t.game.field.verticalBars.size(), 6u);
}

TEST(StartLevel, RestartsTheClockAndTheRoomsButLeavesPendingAlone) {
    TestGame t(3);
    // Everything is set away from its starting value first, so that a field StartLevel leaves
    // alone can be told from one it resets.
    t.game.state.elapsed = 5000;
    t.game.state.finished = true;
    t.game.state.closedCount = 2;
    t.game.state.newLevelPending = true;
    t.game.field.rooms[0].closed = true;
    t.game.StartLevel();
    EXPECT_EQ(t.game.state.elapsed, 0);
    EXPECT_FALSE(t.game.state.finished);
    EXPECT_EQ(t.game.state.closedCount, 0);
    // StartLevel doesn't clear this flag, so code that sets it must also see to clearing it.
    EXPECT_TRUE(t.game.state.newLevelPending);
    EXPECT_FALSE(t.game.field.rooms[0].closed);
    EXPECT_TRUE(t.game.field.verticalHoles[0]->Visible());
}

TEST(StartLevel, ALevelOutsideTheTablePlaysAsLevelOne) {
    TestGame t(1);
    // Level 0 is just below the valid range of 1 to kLevelCount. The replacement is written back
    // to the state, so later readers see 1 as well.
    t.game.state.level = 0;
    t.game.StartLevel();
    EXPECT_EQ(t.game.state.level, 1);
    EXPECT_EQ(t.game.field.verticalBars.size(), 1u);
}

TEST(Random, SameSeedSameSequenceAndNonNegative31Bits) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const std::int32_t value = a.Next();
        // The spawn takes remainders by 2 and relies on this: a negative odd draw would give -1,
        // and so a factor of 1 instead of 3.
        EXPECT_GE(value, 0);
        EXPECT_EQ(value, b.Next());
        // The |= evaluates its right side on each pass, so the third generator keeps in step with
        // the others even after a difference has been found.
        differs |= value != c.Next();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace gw::rules
