// A headless level played from its start to the win, with the best time kept in a real state file.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestGame.h"
#include "storage/StateFileStore.h"
#include "tests/support/StoredProgress.h"
#include "tests/support/TempFolder.h"

namespace gw::rules {
namespace {

using testing::TestGame;

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override { folder_ = gwtest::FreshTempFolder("whole_game"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string StatePath() const { return (folder_ / "state.dat").string(); }

    // One frame as the game window runs it: the game's tick, then the engine moves every body.
    void Frame(TestGame& t, int cursorX, int cursorY) {
        now_ += 25;
        t.game.Tick(now_, cursorX, cursorY);
        t.MoveAtoms();
    }

    // Sorts level 1's atoms by hand: colour 1 into the left room, colour 2 into the right half.
    static void SortLevelOne(TestGame& t) {
        float left = 40, right = 480;
        for (Body* atom : t.game.field.atoms) {
            if (atom->Tag() == 1) {
                atom->SetPosition(left, 200, kMovedAtomDepth);
                left += 100;
            } else {
                atom->SetPosition(right, 300, kMovedAtomDepth);
                right += 100;
            }
        }
    }

    std::filesystem::path folder_;
    std::uint32_t now_ = 1000;
};

TEST_F(WholeGame, LevelOneIsWonAndItsBestTimeSurvivesARestart) {
    TestGame t;
    storage::StateFileStore store(StatePath());
    t.game.store = &store;
    EXPECT_FALSE(t.game.LoadProgress());  // first run: no file yet
    t.game.StartLevel();
    t.game.MouseMoved(397, 250);

    // 45 seconds of play with the cursor sweeping slowly up and down.
    for (int frame = 0; frame < 1800; ++frame) {
        Frame(t, 397, 250 + (frame % 200 < 100 ? frame % 100 : 100 - frame % 100));
        t.game.MouseMoved(t.game.state.lastCursorX, t.game.state.lastCursorY);
        ASSERT_FALSE(t.game.state.finished) << "won by chance at frame " << frame;
    }
    // Every atom is still inside the playfield and moving.
    for (const Body* atom : t.game.field.atoms) {
        EXPECT_GE(atom->X(), 7 - 5);
        EXPECT_LE(atom->X() + 20, 787 + 5);
        EXPECT_GE(atom->Y(), 10 - 5);
        EXPECT_LE(atom->Y() + 20, 490 + 5);
    }

    SortLevelOne(t);
    Frame(t, 397, 250);
    ASSERT_TRUE(t.game.state.finished);
    EXPECT_EQ(t.game.state.elapsed, 45000);
    EXPECT_EQ(t.game.state.bestTimes[0], 45);
    EXPECT_FALSE(t.game.field.verticalHoles[0]->Visible());

    // The clock stops; atoms keep moving.
    const float x = t.game.field.atoms[0]->X();
    for (int frame = 0; frame < 40; ++frame) Frame(t, 397, 250);
    EXPECT_EQ(t.game.ClockSeconds(), 45);
    EXPECT_NE(t.game.field.atoms[0]->X(), x);

    // Saved at the win: a new run starts with the record.
    Progress reloaded;
    ASSERT_TRUE(gwtest::LoadStoredProgress(StatePath(), reloaded));
    EXPECT_EQ(FormatProgressLine(reloaded),
              "1\t1\t45\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t");

    // More than three seconds after the win the next input opens the new-level dialog, whose yes
    // advances the level; quitting then saves the level being played.
    for (int frame = 0; frame < 100; ++frame) Frame(t, 397, 250);
    ASSERT_TRUE(t.game.TakeNewLevelPending());
    t.game.state.level = t.game.state.level % t.game.state.levelCount + 1;
    t.game.StartLevel();
    EXPECT_FALSE(t.game.state.finished);
    EXPECT_EQ(t.game.field.rooms.size(), 3u);
    ASSERT_TRUE(t.game.SaveProgress());
    ASSERT_TRUE(gwtest::LoadStoredProgress(StatePath(), reloaded));
    EXPECT_EQ(reloaded.level, 2);
    EXPECT_EQ(reloaded.bestTimes[0], 45);
}

TEST_F(WholeGame, LevelOneIsWonByPlayAloneWithTheCursorAtRest) {
    TestGame t;
    storage::StateFileStore store(StatePath());
    t.game.store = &store;
    t.game.random.Seed(1);
    t.game.StartLevel();
    t.game.MouseMoved(397, 250);
    // Atoms wander through the hole until the left room happens to hold exactly the three of one colour.
    int frames = 0;
    while (!t.game.state.finished && frames < 400000) {
        Frame(t, 397, 250);
        ++frames;
    }
    ASSERT_TRUE(t.game.state.finished) << "not won in " << frames << " frames";
    const ORoom& room = t.game.field.rooms[0];
    EXPECT_TRUE(room.closed);
    EXPECT_EQ(room.count, 3);
    EXPECT_EQ(t.game.state.elapsed, (frames - 1) * 25);
    Progress saved;
    ASSERT_TRUE(gwtest::LoadStoredProgress(StatePath(), saved));
    EXPECT_EQ(saved.bestTimes[0], t.game.ClockSeconds());
}

TEST_F(WholeGame, OnlyAStrictlyFasterWinReplacesTheRecord) {
    TestGame t;
    storage::StateFileStore store(StatePath());
    t.game.store = &store;
    struct Win {
        std::int32_t elapsedMs;
        int record;
    };
    for (const Win win : {Win{59999, 59}, Win{59000, 59}, Win{70000, 59}, Win{58999, 58}}) {
        t.game.StartLevel();
        t.game.Tick(now_, 397, 250);  // a tick of play with the atoms where they spawned
        ASSERT_FALSE(t.game.state.finished);
        t.game.state.elapsed = win.elapsedMs - 25;
        SortLevelOne(t);
        Frame(t, 397, 250);
        ASSERT_TRUE(t.game.state.finished);
        EXPECT_EQ(t.game.state.bestTimes[0], win.record) << win.elapsedMs;
        Progress saved;
        ASSERT_TRUE(gwtest::LoadStoredProgress(StatePath(), saved));
        EXPECT_EQ(saved.bestTimes[0], win.record);
    }
}

}  // namespace
}  // namespace gw::rules
