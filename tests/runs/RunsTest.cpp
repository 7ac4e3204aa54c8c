// Runs recorded by the game window on the headless host: the committed corpus run played again through
// real input is recorded byte for byte, wins keep the level's run beside the progress, New and a close
// from outside keep the run not won; and a watched run ends where its replay does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "rules/Daily.h"
#include "rules/Progress.h"
#include "rules/Replay.h"
#include "game/WatchWindow.h"
#include "graph/Obitmap.h"
#include "storage/StateFileStore.h"
#include "tests/play/PlayTest.h"

namespace {

using gw::rules::RunInput;
using playtest::PlayTest;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RunsTest : public PlayTest {
protected:
    fs::path RunFile(const std::string& name) const { return folder_ / "state" / "runs" / name; }

    // Starts the run's level in `game` from the run's header and plays its inputs through the headless
    // queue and frame passes at the recorded clock.
    static void PlayThrough(OGameWindow* game, const gw::rules::RecordedRun& run) {
        gw::rules::TakeRunStart(*game->Game(), run.header);
        game->StartLevel();
        for (const RunInput& input : run.inputs) {
            if (input.kind == RunInput::Kind::kMove) {
                Move(game, input.x, input.y);
            } else {
                gw::headless::SetClock(input.clock);
                gw::engine::FramePass();
            }
        }
    }
};

TEST_F(RunsTest, TheWindowRecordsTheCorpusWinByteForByteAndKeepsItForTheNewBestTime) {
    const std::string corpus = ReadAll(std::string(GW_RUN_CORPUS_DIR) + "/level-04-won.gwrun");
    gw::rules::RecordedRun run;
    ASSERT_EQ(gw::rules::ReadRun(corpus, run), gw::rules::RunRefusal::kNone);
    OGameWindow* game = MakeGame();
    PlayThrough(game, run);
    ASSERT_TRUE(game->State()->finished);

    EXPECT_EQ(ReadAll(RunFile("last.gwrun")), corpus);
    EXPECT_EQ(ReadAll(RunFile("level-04.gwrun")), corpus);
    // The kept run confirms the best time saved with it.
    std::string line;
    ASSERT_EQ(gw::storage::StateFileStore(StateFile().string()).Load(line),
              gw::storage::ProgressStore::LoadResult::kLoaded);
    const gw::rules::Progress progress = gw::rules::ParseProgressLine(line);
    gw::rules::ReplayResult replay;
    ASSERT_EQ(gw::rules::ReplayFile(ReadAll(RunFile("level-04.gwrun")), replay),
              gw::rules::RunRefusal::kNone);
    EXPECT_TRUE(replay.matches);
    EXPECT_EQ(replay.levelTimeMs / 1000, progress.bestTimes[3]);
    EXPECT_EQ(progress.bestTimes[3], 19);

    // A slower win of the same level is the last run, but the level's run stays the record's.
    PlayThrough(game, run);  // the same time again
    EXPECT_EQ(ReadAll(RunFile("level-04.gwrun")), corpus);
    EXPECT_FALSE(fs::exists(RunFile("level-01.gwrun")));
}

// The daily challenge in the game window: every start is the day's level from the day's generator
// state whatever level was chosen, and its win keeps no best time and no level run, leaving the share
// text to be shown.
TEST_F(RunsTest, TheDailyChallengeStartsFromTheDaysStateAndKeepsItsTimeApart) {
    const gw::rules::DailyChallenge today = gw::rules::DailyForDay(20825);
    OGameWindow::daily = today;
    OGameWindow* game = MakeGame();
    game->Game()->state.level = 9;
    game->StartLevel();
    for (int i = 0; i < 5; ++i) {
        Move(game, 300 + i, 200 - i);
        Frame();
    }
    ClickOn(game, game->newButton);
    gw::rules::RecordedRun started;
    ASSERT_EQ(gw::rules::ReadRun(ReadAll(RunFile("last.gwrun")), started), gw::rules::RunRefusal::kNone);
    EXPECT_EQ(started.header.level, today.level);
    EXPECT_EQ(started.header.randomState, today.randomState);

    // A day whose challenge is the corpus's level 4 start: the corpus's inputs win it.
    const std::string corpus = ReadAll(std::string(GW_RUN_CORPUS_DIR) + "/level-04-won.gwrun");
    gw::rules::RecordedRun run;
    ASSERT_EQ(gw::rules::ReadRun(corpus, run), gw::rules::RunRefusal::kNone);
    gw::rules::DailyChallenge level4 = gw::rules::DailyForDay(20823);
    ASSERT_EQ(level4.level, 4);
    level4.randomState = run.header.randomState;
    OGameWindow::daily = level4;
    PlayThrough(game, run);
    OGameWindow::daily.reset();
    ASSERT_TRUE(game->State()->finished);
    EXPECT_EQ(ReadAll(RunFile("last.gwrun")), corpus);
    EXPECT_FALSE(fs::exists(RunFile("level-04.gwrun")));
    EXPECT_EQ(game->State()->bestTimes[3], gw::rules::kNoTime);
    EXPECT_EQ(game->TakeDailyMessage(), "Gatewarden daily 2027-01-05: level 4 in 19.1 s");
    EXPECT_EQ(game->TakeDailyMessage(), "");
}

TEST_F(RunsTest, NewAndACloseFromOutsideKeepTheRunNotWonAndALevelLeftAtOnceKeepsNothing) {
    OGameWindow* game = MakeGame();
    for (int i = 0; i < 40; ++i) {
        Move(game, 300 + i, 200 - i);
        Frame();
    }
    ClickOn(game, game->newButton);  // the run of the first level ends here
    const std::string afterNew = ReadAll(RunFile("last.gwrun"));
    gw::rules::ReplayResult replay;
    ASSERT_EQ(gw::rules::ReplayFile(afterNew, replay), gw::rules::RunRefusal::kNone);
    EXPECT_TRUE(replay.matches);
    EXPECT_FALSE(replay.won);
    EXPECT_EQ(replay.ticks, 40u);

    ClickOn(game, game->newButton);  // no tick in between: the last run stays
    EXPECT_EQ(ReadAll(RunFile("last.gwrun")), afterNew);

    for (int i = 0; i < 10; ++i) Frame();
    gw::headless::CloseRequest(game->systemWindow);
    gw::headless::DispatchPending();
    ASSERT_TRUE(game->closeRequest);
    ASSERT_EQ(gw::rules::ReplayFile(ReadAll(RunFile("last.gwrun")), replay), gw::rules::RunRefusal::kNone);
    EXPECT_TRUE(replay.matches);
    EXPECT_EQ(replay.ticks, 10u);
    // Nothing but the runs and the progress in the folder: no temporary file left behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder_ / "state" / "runs"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(RunsTest, AWatchedRunPlaysAtItsOwnSpeedIgnoringInputSavesNothingAndEndsWhereItsReplayDoes) {
    const std::string bytes = ReadAll(std::string(GW_RUN_CORPUS_DIR) + "/level-09-won.gwrun");
    gw::rules::RecordedRun run;
    ASSERT_EQ(gw::rules::ReadRun(bytes, run), gw::rules::RunRefusal::kNone);
    gw::rules::ReplayResult replay;
    ASSERT_EQ(gw::rules::ReplayFile(bytes, replay), gw::rules::RunRefusal::kNone);

    gw::engine::WindowCreation().requestedWidth = 800;
    gw::engine::WindowCreation().requestedHeight = 600;
    auto* watch = new gw::game::WatchWindow(run);
    ASSERT_EQ(watch->errorCode, 0);
    ASSERT_TRUE(watch->Create());
    int doneCalls = 0;
    watch->onDone = [&](const gw::game::WatchWindow&) { ++doneCalls; };
    EXPECT_EQ(watch->State()->level, 9);

    const std::uint32_t length = run.inputs.back().clock - run.header.firstClock;  // milliseconds
    for (std::uint32_t t = 0; t < length / 2; t += 25) {
        Frame();
        // The player's input reaches neither the rules nor the buttons.
        if (t % 1000 == 0) {
            Move(watch, 30 + static_cast<int>(t % 700), 40);
            Click(watch, 600, 300);
            Key(watch, 0x71);  // F2 would open the levels window
            ClickOn(watch, watch->newButton);
        }
    }
    EXPECT_FALSE(watch->Done()) << "half the run's time has passed";
    EXPECT_EQ(gw::engine::LiveWindows().size(), 1u) << "no dialog opened";
    for (std::uint32_t t = 0; t <= length / 2 + 100 && !watch->Done(); t += 25) Frame();
    ASSERT_TRUE(watch->Done());
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(watch->State()->finished);
    EXPECT_EQ(watch->State()->elapsed, replay.levelTimeMs);
    EXPECT_EQ(gw::rules::StateHash(*watch->Game()), replay.finalHash);
    const RunInput& last = run.inputs.back();
    EXPECT_EQ(watch->Marker()->absX, last.x - 5);
    EXPECT_EQ(watch->Marker()->absY, last.y - 5);
    for (int i = 0; i < 200; ++i) Frame();  // the window keeps showing the end
    EXPECT_EQ(gw::rules::StateHash(*watch->Game()), replay.finalHash);

    // Nothing was saved: no progress and no run.
    EXPECT_TRUE(fs::is_empty(folder_ / "state"));
    Key(watch, gw::game::WatchWindow::kEscape);
    EXPECT_TRUE(watch->closeRequest);
}

TEST_F(RunsTest, ARunOfAnotherSkinIsNotWatched) {
    gw::rules::RecordedRun run;
    ASSERT_EQ(gw::rules::ReadRun(ReadAll(std::string(GW_RUN_CORPUS_DIR) + "/level-01-won.gwrun"), run),
              gw::rules::RunRefusal::kNone);
    run.header.atom = {{22, 22}};
    gw::engine::WindowCreation().requestedWidth = 800;
    gw::engine::WindowCreation().requestedHeight = 600;
    auto* watch = new gw::game::WatchWindow(run);
    EXPECT_FALSE(watch->Create());
    EXPECT_EQ(watch->errorCode, 2);
    watch->Dispose();
}

}  // namespace
