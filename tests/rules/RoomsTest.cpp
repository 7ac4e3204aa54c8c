// Hole sliding, counting atoms in rooms, closing rooms, the win conditions, the clock and the schedule.
#include <gtest/gtest.h>

#include <cstdint>

#include "TestGame.h"
#include "rules/Rooms.h"

namespace gw::rules {
namespace {

using testing::TestGame;

TEST(SlideHoles, VerticalHolesFollowTheCursorHeightAndStopAtTheirBarEnds) {
    TestGame t(1);  // hole 64 high on a bar from 10 to 490
    const Body& hole = *t.game.field.verticalHoles[0];
    const float x = hole.X();
    struct Case {
        int cursorY;
        float holeY;
    };
    for (const Case c :
         {Case{250, 218}, Case{200, 168}, Case{42, 10}, Case{0, 10}, Case{458, 426}, Case{900, 426}}) {
        t.game.MouseMoved(123, c.cursorY);
        EXPECT_EQ(hole.Y(), c.holeY) << c.cursorY;
        EXPECT_EQ(hole.X(), x);
    }
}

TEST(SlideHoles, HorizontalHolesFollowTheCursorXAndHiddenHolesSlideToo) {
    TestGame t(2);  // holes 64 wide on bars from 7 to 787
    Body& hole = *t.game.field.horizontalHoles[1];
    hole.SetVisible(false);
    const float y = hole.Y();
    struct Case {
        int cursorX;
        float holeX;
    };
    for (const Case c : {Case{397, 365}, Case{100, 68}, Case{0, 7}, Case{790, 723}}) {
        t.game.MouseMoved(c.cursorX, 77);
        EXPECT_EQ(hole.X(), c.holeX) << c.cursorX;
        EXPECT_EQ(hole.Y(), y);
    }
}

TEST(SlideHoles, StackedHalfBarsOfLevelFourMoveTogetherEachOnItsOwnBar) {
    TestGame t(4);
    const Body& upper = *t.game.field.verticalHoles[1];  // bar 10..250, offset -120
    const Body& lower = *t.game.field.verticalHoles[2];  // bar 250..490, offset +120
    t.game.MouseMoved(0, 250);
    EXPECT_EQ(upper.Y(), 102);
    EXPECT_EQ(lower.Y(), 342);
    t.game.MouseMoved(0, 200);
    EXPECT_EQ(upper.Y(), 52);
    EXPECT_EQ(lower.Y(), 292);
    t.game.MouseMoved(0, 100);
    EXPECT_EQ(upper.Y(), 10);
    EXPECT_EQ(lower.Y(), 250);
}

TEST(CountAtomInRoom, EdgesCountAndAForeignColourSpoilsTheRoom) {
    struct Case {
        float x, y;
        bool touches;
    };
    // Room 100..200 x 100..200, atoms 20 wide.
    const Case cases[] = {{80, 150, true}, {79.5f, 150, false}, {200, 150, true}, {200.5f, 150, false},
                          {150, 80, true}, {150, 79.5f, false}, {150, 200, true}, {150, 200.5f, false}};
    for (const Case& c : cases) {
        ORoom room{100, 100, 200, 200, {}, 0, 0, false};
        PlainBody atom(20, 20);
        atom.SetTag(2);
        atom.SetPosition(c.x, c.y, 0);
        CountAtomInRoom(room, atom, 20);
        EXPECT_EQ(room.count, c.touches ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(room.colour, c.touches ? 2 : 0);
    }

    ORoom room{100, 100, 200, 200, {}, 0, 0, false};
    PlainBody two(20, 20), one(20, 20);
    two.SetTag(2);
    two.SetPosition(150, 150, 0);
    one.SetTag(1);
    one.SetPosition(150, 150, 0);
    CountAtomInRoom(room, two, 20);
    CountAtomInRoom(room, two, 20);
    CountAtomInRoom(room, one, 20);
    EXPECT_EQ(room.count, ORoom::kForeignCount);
    CountAtomInRoom(room, two, 20);  // later atoms of the first colour still add one
    EXPECT_EQ(room.count, ORoom::kForeignCount + 1);
    EXPECT_EQ(room.colour, 2);
}

// Level 3: R1 is the top half (7..787 x 10..250), R2 the bottom left, R3 the bottom right.
TEST(CloseRooms, OneCompleteColourAndNothingElseClosesARoomForGood) {
    TestGame t(3);
    t.RemoveAtoms();
    for (float x : {100.0f, 300.0f, 500.0f}) t.AddAtom(x, 100, 0, 0, 2);
    Body* stray = t.AddAtom(100, 250, 0, 0, 1);  // its top on the room's bottom edge
    t.game.Tick(1000, 397, 250);
    EXPECT_FALSE(t.game.field.rooms[0].closed);
    EXPECT_EQ(t.game.state.closedCount, 0);

    stray->SetPosition(100, 251, 0);
    t.game.Tick(1025, 397, 250);
    const ORoom& top = t.game.field.rooms[0];
    EXPECT_TRUE(top.closed);
    EXPECT_EQ(t.game.state.closedCount, 1);
    EXPECT_FALSE(t.game.field.horizontalHoles[0]->Visible());
    EXPECT_FALSE(t.game.field.horizontalHoles[1]->Visible());
    EXPECT_TRUE(t.game.field.verticalHoles[0]->Visible());
    EXPECT_FALSE(t.game.state.finished);

    // Spoiling the room afterwards neither reopens it nor counts it again.
    stray->SetPosition(100, 100, 0);
    t.game.Tick(1050, 397, 250);
    EXPECT_TRUE(t.game.field.rooms[0].closed);
    EXPECT_EQ(t.game.state.closedCount, 1);
}

TEST(CloseRooms, AnAtomInAHoleBetweenTwoRoomsCountsForBoth) {
    TestGame t(2);  // R1 ends and R2 starts at y 170
    t.RemoveAtoms();
    t.AddAtom(380, 160, 0, 0, 3);
    t.game.Tick(1000, 397, 250);
    EXPECT_EQ(t.game.field.rooms[0].count, 1);
    EXPECT_EQ(t.game.field.rooms[1].count, 1);
    EXPECT_EQ(t.game.field.rooms[2].count, 0);
}

TEST(CloseRooms, HiddenDoorOfAClosedRoomStopsAtomsThatWouldHavePassed) {
    TestGame t(1);
    t.RemoveAtoms();
    for (float y : {50.0f, 150.0f, 350.0f}) t.AddAtom(100, y, 0, 0, 1);
    for (float y : {50.0f, 150.0f}) t.AddAtom(600, y, 0, 0, 2);
    Body* runner = t.AddAtom(407, 240, -3, 0, 2);  // fits the hole (218..282), reaches it in one frame
    t.game.Tick(1000, 397, 250);
    EXPECT_TRUE(t.game.field.rooms[0].closed);
    t.game.Tick(1025, 397, 250);
    EXPECT_EQ(runner->Vx(), 3);
}

struct WinCase {
    int level;
    std::vector<std::pair<int, int>> roomAndColour;  // room index to fill, colour to fill it with
    bool won;
};

// Fills rooms with complete colours (atoms at rest in their middle), leaves the other colours out,
// then ticks once.
TEST(WinCheck, ClosedRoomsMustMatchTheColoursOrEveryRoom) {
    const WinCase cases[] = {
        {6, {{0, 1}, {1, 2}}, true},          // 2 rooms for 3 colours: every room closed
        {9, {{0, 1}, {1, 2}, {3, 3}}, true},  // 5 rooms for 3 colours: three closed
        {9, {{0, 1}, {1, 2}}, false},
        {2, {{0, 1}}, false},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.level);
        TestGame t(c.level);
        const int perColour = t.game.state.atomsPerColour;
        t.RemoveAtoms();
        for (const auto& [roomIndex, colour] : c.roomAndColour) {
            const ORoom& room = t.game.field.rooms[roomIndex];
            const float x = (room.left + room.right) * 0.5f - 10, y = (room.top + room.bottom) * 0.5f - 10;
            for (int k = 0; k < perColour; ++k) t.AddAtom(x, y, 0, 0, colour);
        }
        t.game.Tick(1000, 397, 250);
        EXPECT_EQ(t.game.state.closedCount, static_cast<int>(c.roomAndColour.size()));
        EXPECT_EQ(t.game.state.finished, c.won);
    }
}

TEST(Clock, CountsPlayTimeIncludingPausesAndStopsAtTheWin) {
    TestGame t(1);
    t.game.Tick(5000, 397, 250);  // the first tick adds nothing
    EXPECT_EQ(t.game.state.elapsed, 0);
    t.game.Tick(5025, 397, 250);
    EXPECT_EQ(t.game.state.elapsed, 25);
    t.game.Tick(15025, 397, 250);  // ten seconds without ticks while a dialog was open
    EXPECT_EQ(t.game.ClockSeconds(), 10);

    // The clock wraps around without a jump.
    t.game.state.lastTickTime = 0xFFFFFFF0u;
    t.game.Tick(0x10u, 397, 250);
    EXPECT_EQ(t.game.state.elapsed, 10025 + 0x20);

    t.game.state.finished = true;
    t.game.Tick(0x1000u, 397, 250);
    EXPECT_EQ(t.game.state.elapsed, 10025 + 0x20);
}

TEST(Clock, AWeeksLongLevelSaturatesInsteadOfWrappingToANegativeRecord) {
    TestGame t(1);
    t.game.Tick(1000, 397, 250);
    t.game.state.elapsed = INT32_MAX - 10;
    t.RemoveAtoms();
    for (float y : {50.0f, 150.0f, 350.0f}) t.AddAtom(100, y, 0, 0, 1);
    t.game.Tick(1025, 397, 250);
    EXPECT_EQ(t.game.state.elapsed, INT32_MAX);
    ASSERT_TRUE(t.game.state.finished);
    EXPECT_EQ(t.game.state.bestTimes[0], kNoTime);  // far slower than any record
}

TEST(Schedule, PendingOnceMoreThanThreeSecondsAfterTheWin) {
    TestGame t(1);
    t.RemoveAtoms();
    for (float y : {50.0f, 150.0f, 350.0f}) t.AddAtom(100, y, 0, 0, 1);
    t.game.Tick(1000, 397, 250);
    ASSERT_TRUE(t.game.state.finished);
    EXPECT_EQ(t.game.state.finishTime, 1000u);

    t.game.Tick(4000, 397, 250);
    EXPECT_FALSE(t.game.TakeNewLevelPending());
    t.game.Tick(4001, 397, 250);
    EXPECT_EQ(t.game.state.dialogScheduled, 1);
    EXPECT_TRUE(t.game.TakeNewLevelPending());
    EXPECT_FALSE(t.game.TakeNewLevelPending());  // taken by the first input event
    t.game.Tick(90000, 397, 250);
    EXPECT_FALSE(t.game.TakeNewLevelPending());  // only once per win
}

TEST(Schedule, ThreeSecondsCountAcrossTheClockWrappingAround) {
    TestGame t(1);
    t.RemoveAtoms();
    for (float y : {50.0f, 150.0f, 350.0f}) t.AddAtom(100, y, 0, 0, 1);
    const std::uint32_t win = 0xFFFFFC00u;  // a second before the clock wraps
    t.game.Tick(win, 397, 250);
    ASSERT_TRUE(t.game.state.finished);
    for (const std::uint32_t later :
         {win + 1000, win + 3000}) {  // before the wrap, and exactly three seconds on
        t.game.Tick(later, 397, 250);
        EXPECT_FALSE(t.game.TakeNewLevelPending()) << later;
    }
    t.game.Tick(win + 3001, 397, 250);
    EXPECT_TRUE(t.game.TakeNewLevelPending());
}

}  // namespace
}  // namespace gw::rules
