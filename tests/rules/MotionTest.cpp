// Border bounce, atom-atom collisions, wall hits and passing holes, on plain bodies.
#include <gtest/gtest.h>

#include "TestGame.h"
#include "rules/Motion.h"

namespace gw::rules {
namespace {

using testing::TestGame;

// Matches the 20 by 20 bodies used throughout. Positions are top left corners, so in the 794-pixel
// window an atom's limits are 787 - 20 = 767 on the right and 490 - 20 = 470 at the bottom.
const AtomShape kShape{20, 20, 10};

struct Motion {
    float x, y, vx, vy;
};

// Positions may come from a division such as 23 / 3, so they are compared with a few units of
// rounding allowed. The expected velocities are the given ones with a sign turned or swapped
// between atoms, so they must match exactly.
void ExpectMotion(const Body& atom, const Motion& want) {
    EXPECT_FLOAT_EQ(atom.X(), want.x);
    EXPECT_FLOAT_EQ(atom.Y(), want.y);
    EXPECT_EQ(atom.Vx(), want.vx);
    EXPECT_EQ(atom.Vy(), want.vy);
}

TEST(BorderBounce, PlacesOnTheEdgeAndReflects) {
    const PlayfieldRect rect = PlayfieldRect::ForClientWidth(794);
    struct Case {
        const char* what;
        Motion before, after;
    };
    // The atom is moved along its own path to the edge, not just clamped. At the top it is 1 px
    // away at 2 px a frame, so half a frame also moves x from 300 to 301. From 790 it goes back 23
    // px, which is 23 / 3 frames, and y goes back by as much. At 760 the next step ends at 763,
    // short of 767, so nothing changes.
    const Case cases[] = {
        {"right side 2 px from R", {765, 200, 3, 0}, {767, 200, -3, 0}},
        {"left edge", {9, 200, -3, 0}, {7, 200, 3, 0}},
        {"bottom edge", {300, 468, 0, 3}, {300, 470, 0, -3}},
        {"top edge", {300, 11, 2, -2}, {301, 10, 2, 2}},
        {"beyond the edge is put back", {790, 200, 3, 1}, {767, 200 - 23.0f / 3, -3, 1}},
        {"out of reach this frame", {760, 200, 3, 2}, {760, 200, 3, 2}},
        {"corner reflects vy first", {765, 468, 3, 3}, {767, 470, 3, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlainBody atom(20, 20);
        atom.SetPosition(c.before.x, c.before.y, kSpawnDepth);
        atom.SetVelocity(c.before.vx, c.before.vy);
        BounceOffBorder(atom, kShape, rect);
        ExpectMotion(atom, c.after);
    }
}

TEST(BorderBounce, CornerReflectsTheOtherComponentOnTheNextTick) {
    const PlayfieldRect rect = PlayfieldRect::ForClientWidth(794);
    PlainBody atom(20, 20);
    atom.SetPosition(765, 468, kSpawnDepth);
    atom.SetVelocity(3, 3);
    BounceOffBorder(atom, kShape, rect);
    // The first call turned vy and left the atom in the corner at (767, 470) with vx still 3. The
    // second finds it on the right edge, turns vx and moves it no further.
    BounceOffBorder(atom, kShape, rect);
    ExpectMotion(atom, {767, 470, -3, -3});
    // A bounce also takes the atom from its spawn depth to the depth of moved atoms and starts its
    // animation, which is still at spawn.
    EXPECT_EQ(atom.Depth(), kMovedAtomDepth);
    EXPECT_TRUE(atom.Playing());
}

// Two bodies side by side, owned by the struct; Collide lends their addresses for the length of
// the call.
struct Pair {
    PlainBody a{20, 20}, b{20, 20};
    Pair(Motion ma, Motion mb) {
        a.SetPosition(ma.x, ma.y, 0);
        a.SetVelocity(ma.vx, ma.vy);
        b.SetPosition(mb.x, mb.y, 0);
        b.SetVelocity(mb.vx, mb.vy);
    }
    void Collide() { CollideAtoms({&a, &b}, 400); }
};

TEST(Collisions, HeadOnAtomsExchangeVelocities) {
    // The centres are 21 px apart and touch at 20. The 1 px gap closes at 5 px a frame, so they
    // meet after a fifth of this frame.
    Pair pair({100, 100, 2, 0}, {121, 100, -3, 0});
    pair.Collide();
    ExpectMotion(pair.a, {100, 100, -3, 0});  // positions stay
    ExpectMotion(pair.b, {121, 100, 2, 0});
    EXPECT_TRUE(pair.a.Playing());
}

TEST(Collisions, ObliqueCollisionConservesMomentumAndEnergy) {
    // The centres are about 19.1 px apart, the root of 14 * 14 + 13 * 13, so the atoms already
    // overlap while approaching. The line between them is slanted, so only part of each velocity
    // is exchanged.
    Pair pair({100, 100, 3, 2}, {114, 113, -2, -3});
    // The atoms count as equal in mass, so plain sums of the velocities and of their squares stand
    // for momentum and energy: here 1, -1 and 26.
    const float px = pair.a.Vx() + pair.b.Vx(), py = pair.a.Vy() + pair.b.Vy();
    const float energy = pair.a.Vx() * pair.a.Vx() + pair.a.Vy() * pair.a.Vy() + pair.b.Vx() * pair.b.Vx() +
                         pair.b.Vy() * pair.b.Vy();
    pair.Collide();
    // Without this the conservation checks would also hold if no collision had happened.
    EXPECT_NE(pair.a.Vx(), 3);
    EXPECT_NEAR(pair.a.Vx() + pair.b.Vx(), px, 1e-5);
    EXPECT_NEAR(pair.a.Vy() + pair.b.Vy(), py, 1e-5);
    EXPECT_NEAR(pair.a.Vx() * pair.a.Vx() + pair.a.Vy() * pair.a.Vy() + pair.b.Vx() * pair.b.Vx() +
                    pair.b.Vy() * pair.b.Vy(),
                energy, 1e-4);
    // After the exchange they separate: a second pass changes nothing.
    const float ax = pair.a.Vx(), ay = pair.a.Vy();
    // The atoms still overlap, so it is the direction of their relative motion that must keep the
    // pair from being exchanged back.
    pair.Collide();
    EXPECT_EQ(pair.a.Vx(), ax);
    EXPECT_EQ(pair.a.Vy(), ay);
}

TEST(Collisions, PairsThatDoNotMeetThisFrameKeepTheirVelocities) {
    struct Case {
        const char* what;
        Motion a, b;
    };
    // Each pair fails one condition for a hit. The second has a gap of 6 px closing at 5 px a
    // frame. The third stays 21 px apart across its motion. The last overlaps, but with no
    // relative velocity it never approaches.
    const Case cases[] = {
        {"touching but moving apart", {100, 100, -2, 0}, {120, 100, 3, 0}},
        {"approaching but too far for one frame", {100, 100, 2, 0}, {126, 100, -3, 0}},
        {"passing side by side", {100, 100, 2, 0}, {100, 121, -3, 0}},
        {"same velocity", {100, 100, 2, 2}, {110, 100, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair pair(c.a, c.b);
        pair.Collide();
        ExpectMotion(pair.a, c.a);
        ExpectMotion(pair.b, c.b);
    }
}

TEST(Collisions, OverlappingApproachingAtomsAreResolvedAtOnce) {
    // At 10 px between centres the moment of contact lies in the past. The hit must still count,
    // or the atoms would go on through each other.
    Pair pair({100, 100, 2, 0}, {110, 100, -3, 0});
    pair.Collide();
    EXPECT_EQ(pair.a.Vx(), -3);
    EXPECT_EQ(pair.b.Vx(), 2);
}

TEST(Collisions, LaterPairsAreLookedAtAgainInTheOtherOrderSoAPushCrossesARowInOneTick) {
    // Atoms 1, 2 and 3 touch in a row; 3 pushes 1, which then pushes 2. The pair (1, 2) is looked at
    // before 1 moves and again, as (2, 1), after it: the push reaches 2 within this tick.
    PlainBody far(20, 20), middle(20, 20), left(20, 20), right(20, 20);
    // This atom is out of reach and takes index 0, so middle, left and right are atoms 1, 2 and 3.
    // The order of the list is part of the test.
    far.SetPosition(600, 400, 0);
    middle.SetPosition(120, 100, 0);
    left.SetPosition(100, 100, 0);
    right.SetPosition(140, 100, 0);
    right.SetVelocity(-3, 0);
    CollideAtoms({&far, &middle, &left, &right}, 400);
    // Only the far end of the row moves off, with the whole velocity of the atom that pushed, and
    // the other two are left at rest.
    EXPECT_EQ(left.Vx(), -3);
    EXPECT_EQ(middle.Vx(), 0);
    EXPECT_EQ(right.Vx(), 0);
}

// Level 1's one wall: bar x 392..402 from y 10 to 490, hole x 390..404, y 218..282 with the cursor
// on the centre line. Level 2's first wall: bar y 165..175 across the field, hole x 365..429, y 163..177.
struct WallCase {
    const char* what;
    Motion before, after;
    bool holeVisible;
    int mouseSpeed;
};

TEST(VerticalWall, PassesOnlyThroughAVisibleWideEnoughHoleWhileTheMouseIsSlow) {
    // An atom at x 367 has its right side at 387. It bounces at 390, the face of the hole, even
    // where it meets the bar, whose own side is at 392; hence the 370. From the right it stops at
    // 404, the other face. At y 218 its top is level with the hole's top, which counts as too
    // tight. At x 398 its centre is past the wall's middle and it is moving away.
    const WallCase cases[] = {
        {"fits the hole: passes", {367, 240, 3, 0}, {367, 240, 3, 0}, true, 0},
        {"mouse speed 19 still passes", {367, 240, 3, 0}, {367, 240, 3, 0}, true, 19},
        {"mouse speed 20 makes the hole solid", {367, 240, 3, 0}, {370, 240, -3, 0}, true, 20},
        {"hidden hole is solid", {367, 240, 3, 0}, {370, 240, -3, 0}, false, 0},
        {"flush with the hole's top edge: no room to spare", {367, 218, 3, 0}, {370, 218, -3, 0}, true, 0},
        {"beside the hole hits the bar", {367, 100, 3, 0}, {370, 100, -3, 0}, true, 0},
        {"from the right", {406, 100, -2, 1}, {404, 101, 2, 1}, true, 0},
        {"inside the hole, hits its end", {392, 220, 0, -3}, {392, 218, 0, 3}, true, 0},
        {"far from the wall", {300, 100, 3, 0}, {300, 100, 3, 0}, true, 0},
        {"already past the middle", {398, 100, 3, 0}, {398, 100, 3, 0}, true, 0},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh game for each case, so a hole hidden by one case is visible again for the next.
        TestGame t(1);
        Body& hole = *t.game.field.verticalHoles[0];
        hole.SetVisible(c.holeVisible);
        PlainBody atom(20, 20);
        atom.SetPosition(c.before.x, c.before.y, 0);
        atom.SetVelocity(c.before.vx, c.before.vy);
        HitVerticalWall(atom, kShape, hole, *t.game.field.verticalBars[0], c.mouseSpeed);
        ExpectMotion(atom, c.after);
    }
}

TEST(HorizontalWall, PassesOnlyThroughAVisibleWideEnoughHoleWhileTheMouseIsSlow) {
    // The same faces turned on their side: the atom stops with its bottom at 163, so y is 143, or
    // with its top at 177. Inside the hole it turns at the left end, x 365.
    const WallCase cases[] = {
        {"fits the hole: passes", {380, 140, 0, 3}, {380, 140, 0, 3}, true, 0},
        {"mouse speed 20 makes the hole solid", {380, 140, 0, 3}, {380, 143, 0, -3}, true, 20},
        {"hidden hole is solid", {380, 140, 0, 3}, {380, 143, 0, -3}, false, 0},
        {"beside the hole hits the bar", {300, 180, 1, -3}, {301, 177, 1, 3}, true, 0},
        {"inside the hole, hits its end", {367, 160, -3, 0}, {365, 160, 3, 0}, true, 0},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame t(2);
        Body& hole = *t.game.field.horizontalHoles[0];
        hole.SetVisible(c.holeVisible);
        PlainBody atom(20, 20);
        atom.SetPosition(c.before.x, c.before.y, 0);
        atom.SetVelocity(c.before.vx, c.before.vy);
        HitHorizontalWall(atom, kShape, hole, *t.game.field.horizontalBars[0], c.mouseSpeed);
        ExpectMotion(atom, c.after);
    }
}

TEST(VerticalWall, AtomWhoseCentrePassesBeyondABarEndFliesPast) {
    // Level 8's left bar spans y 130..370 (x 197..207) and does not reach the border.
    TestGame t(8);
    const Body& hole = *t.game.field.verticalHoles[0];
    const Body& bar = *t.game.field.verticalBars[0];
    // The two atoms differ by one pixel in height. The centre alone decides: the first still
    // overlaps the last 9.5 px of the bar and flies on, while the second stops with its right side
    // at the hole's face, 172 + 3 + 20 = 195.
    PlainBody beyond(20, 20), onBar(20, 20);
    beyond.SetPosition(172, 360.5f, 0);  // centre line 370.5
    beyond.SetVelocity(3, 0);
    onBar.SetPosition(172, 359.5f, 0);  // centre line 369.5
    onBar.SetVelocity(3, 0);
    HitVerticalWall(beyond, kShape, hole, bar, 0);
    HitVerticalWall(onBar, kShape, hole, bar, 0);
    ExpectMotion(beyond, {172, 360.5f, 3, 0});
    ExpectMotion(onBar, {175, 359.5f, -3, 0});
}

// Through the whole tick: a fast cursor blocks only the holes that slide along its direction.
TEST(Tick, FastCursorBlocksOnlyTheHolesThatSlideAlongItsDirection) {
    struct Case {
        const char* what;
        int level;
        Motion atom;
        int speedX, speedY;
        bool bounces;
    };
    const Case cases[] = {
        {"vertical wall, cursor fast across it", 1, {367, 240, 3, 0}, 30, 0, false},
        {"vertical wall, cursor fast along it", 1, {367, 240, 3, 0}, 0, 30, true},
        {"horizontal wall, cursor fast across it", 2, {380, 140, 0, 3}, 0, 30, false},
        {"horizontal wall, cursor fast along it", 2, {380, 140, 0, 3}, 30, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGame t(c.level);
        // The level's own atoms go first, so that none of them can hit the one under test.
        t.RemoveAtoms();
        Body* atom = t.AddAtom(c.atom.x, c.atom.y, c.atom.vx, c.atom.vy, 1);
        GameState& state = t.game.state;
        // The same point as the cursor given to Tick, so the tick adds no movement of its own and
        // the speed set below only decays, staying above the limit of 20.
        state.lastCursorX = 397;
        state.lastCursorY = 250;
        state.mouseSpeedX = c.speedX;  // 28 after this tick's smoothing
        state.mouseSpeedY = c.speedY;
        t.game.Tick(1000, 397, 250);
        // Each case moves along one axis only, so the component that isn't zero shows whether the
        // atom turned back.
        const float v = c.atom.vx != 0 ? atom->Vx() : atom->Vy();
        EXPECT_EQ(v, c.bounces ? -3 : 3);
    }
}

TEST(MouseSpeed, SmoothsWithTruncationAndBlocksFromTwentyPixels) {
    // A new state starts with its last cursor at (0, 0) and no speed, so the first update sees the
    // whole position as movement. Each update keeps 0.95 of the old speed, adds 0.05 of the
    // distance and cuts off the fraction.
    GameState state;
    UpdateMouseSpeed(state, 399, 400);  // from (0, 0)
    EXPECT_EQ(state.mouseSpeedX, 19);   // 399 * 0.05 = 19.95
    EXPECT_EQ(state.mouseSpeedY, 20);   // 400 * 0.05 reaches the limit
    EXPECT_EQ(state.lastCursorX, 399);
    EXPECT_EQ(state.lastCursorY, 400);
    UpdateMouseSpeed(state, 399, 400);  // resting: 0.95 in single precision is just below 0.95
    EXPECT_EQ(state.mouseSpeedX, 18);   // 19 * 0.95 = 18.05
    EXPECT_EQ(state.mouseSpeedY, 18);   // 20 * 0.949999988 = 18.9999998
    // Cutting off the fraction takes 1 away at each resting update, 18 to 17.1 to 17 and so on.
    // The speed therefore reaches 0 after 18 more calls instead of creeping towards it.
    for (int i = 0; i < 100; ++i) UpdateMouseSpeed(state, 399, 400);
    EXPECT_EQ(state.mouseSpeedY, 0);
}

}  // namespace
}  // namespace gw::rules
