// Runs recorded by the game window on the headless host: the committed corpus run played again through
// real input is recorded byte for byte, wins keep the level's run beside the progress, and New and a
// close from outside keep the run not won.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/Replay.h"
#include "storage/StateFileStore.h"
#include "tests/play/PlayTest.h"

namespace {

using playtest::PlayTest;
using gw::game::RunInput;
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
    static void PlayThrough(OGameWindow* game, const gw::game::RecordedRun& run) {
        gw::game::GameLogic& logic = *game->Game();
        logic.state.level = run.header.level;
        logic.state.mouseSpeedX = run.header.mouseSpeedX;
        logic.state.mouseSpeedY = run.header.mouseSpeedY;
        logic.state.lastCursorX = run.header.lastCursorX;
        logic.state.lastCursorY = run.header.lastCursorY;
        logic.random.SetState(run.header.randomState);
        game->StartLevel();
        for (const RunInput& input : run.inputs) {
            if (input.kind == RunInput::Kind::kMove) {
                Move(game, input.x, input.y);
            } else {
                gw::headless::SetClock(input.clock);
                FramePass();
            }
        }
    }
};

TEST_F(RunsTest, TheWindowRecordsTheCorpusWinByteForByteAndKeepsItForTheNewBestTime) {
    const std::string corpus = ReadAll(std::string(GW_RUN_CORPUS_DIR) + "/level-04-won.gwrun");
    gw::game::RecordedRun run;
    ASSERT_EQ(gw::game::ReadRun(corpus, run), gw::game::RunRefusal::kNone);
    OGameWindow* game = MakeGame();
    PlayThrough(game, run);
    ASSERT_TRUE(game->State()->finished);

    EXPECT_EQ(ReadAll(RunFile("last.gwrun")), corpus);
    EXPECT_EQ(ReadAll(RunFile("level-04.gwrun")), corpus);
    // The kept run confirms the best time saved with it.
    std::string line;
    ASSERT_EQ(gw::StateFileStore(StateFile().string()).Load(line), gw::ProgressStore::LoadResult::kLoaded);
    const gw::game::Progress progress = gw::game::ParseProgressLine(line);
    gw::game::ReplayResult replay;
    ASSERT_EQ(gw::game::ReplayFile(ReadAll(RunFile("level-04.gwrun")), replay), gw::game::RunRefusal::kNone);
    EXPECT_TRUE(replay.matches);
    EXPECT_EQ(replay.levelTimeMs / 1000, progress.bestTimes[3]);
    EXPECT_EQ(progress.bestTimes[3], 19);

    // A slower win of the same level is the last run, but the level's run stays the record's.
    PlayThrough(game, run);  // the same time again
    EXPECT_EQ(ReadAll(RunFile("level-04.gwrun")), corpus);
    EXPECT_FALSE(fs::exists(RunFile("level-01.gwrun")));
}

TEST_F(RunsTest, NewAndACloseFromOutsideKeepTheRunNotWonAndALevelLeftAtOnceKeepsNothing) {
    OGameWindow* game = MakeGame();
    for (int i = 0; i < 40; ++i) {
        Move(game, 300 + i, 200 - i);
        Frame();
    }
    ClickOn(game, game->newButton);  // the run of the first level ends here
    const std::string afterNew = ReadAll(RunFile("last.gwrun"));
    gw::game::ReplayResult replay;
    ASSERT_EQ(gw::game::ReplayFile(afterNew, replay), gw::game::RunRefusal::kNone);
    EXPECT_TRUE(replay.matches);
    EXPECT_FALSE(replay.won);
    EXPECT_EQ(replay.ticks, 40u);

    ClickOn(game, game->newButton);  // no tick in between: the last run stays
    EXPECT_EQ(ReadAll(RunFile("last.gwrun")), afterNew);

    for (int i = 0; i < 10; ++i) Frame();
    gw::headless::CloseRequest(game->systemWindow);
    gw::headless::DispatchPending();
    ASSERT_TRUE(game->closeRequest);
    ASSERT_EQ(gw::game::ReplayFile(ReadAll(RunFile("last.gwrun")), replay), gw::game::RunRefusal::kNone);
    EXPECT_TRUE(replay.matches);
    EXPECT_EQ(replay.ticks, 10u);
    // Nothing but the runs and the progress in the folder: no temporary file left behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder_ / "state" / "runs")) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
