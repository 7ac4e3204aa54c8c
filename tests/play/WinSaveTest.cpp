// A win on the real frame thread with a save that takes 60 ms or more: the frames go on while the
// save is written, because the save runs on the store's own thread and holds no engine lock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "PlayTest.h"
#include "rules/Progress.h"
#include "storage/BackgroundStore.h"
#include "storage/StateFileStore.h"

namespace playtest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The game window, recording when the frame thread ticks it and counting its ticks in `tickCount`
// (which the store below reads, so it is made before the window).
class TimedGame : public OGameWindow {
public:
    TimedGame(std::atomic<int>& tickCount, gw::storage::ProgressStore& store, gw::storage::SaveTracker saves)
        : OGameWindow(store, std::move(saves)), tickCount_(tickCount) {}
    void Tick(std::uint32_t now) override {
        ticks.push_back(Clock::now());  // under the engine lock, like every tick
        frameThread = std::this_thread::get_id();
        ++tickCount_;
        OGameWindow::Tick(now);
    }
    std::vector<Clock::time_point> ticks;
    std::thread::id frameThread;

private:
    std::atomic<int>& tickCount_;
};

// The state file, slow to save: each save waits at least 60 ms and then until the game window has been
// ticked three more times (five seconds at most). A save that kept the frame thread from running would
// sit out the five seconds and count no frames.
class SlowStore final : public gw::storage::ProgressStore {
public:
    SlowStore(const std::string& path, const std::atomic<int>& ticks) : file_(path), ticks_(ticks) {}
    LoadResult Load(std::string& line) override { return file_.Load(line); }
    void Save(const std::string& line, SaveDone done) override {
        begun = Clock::now();
        saveThread = std::this_thread::get_id();
        const int before = ticks_;
        std::this_thread::sleep_for(60ms);
        for (int i = 0; i < 500 && ticks_ < before + 3; ++i) std::this_thread::sleep_for(10ms);
        framesDuringSave = ticks_ - before;
        file_.Save(line, [&](bool kept) {
            ended = Clock::now();
            done(kept);
        });
    }
    Clock::time_point begun, ended;
    std::thread::id saveThread;
    int framesDuringSave = 0;

private:
    gw::storage::StateFileStore file_;
    const std::atomic<int>& ticks_;
};

class WinSaveTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        gw::engine::StartFrameThread();  // as a desktop host does before its first window
        headless::UseRealClock(true);
    }
    void TearDown() override {
        gwtest::DisposeAllWindows();
        gw::engine::SignalFrameThreadStop();
        gw::engine::WaitFrameThreadEnd(1000);
        headless::UseRealClock(false);
        PlayTest::TearDown();
    }
    // The game window's ticks; a member, so that it outlives the window, which TearDown disposes of.
    std::atomic<int> tickCount{0};
};

TEST_F(WinSaveTest, FramesGoOnWhileTheWinIsSaved) {
    gw::engine::WindowCreation().requestedWidth = 800;
    gw::engine::WindowCreation().requestedHeight = 600;
    SlowStore slow(StateFile().string(), tickCount);
    gw::storage::SaveTracker saves;
    {
        gw::storage::BackgroundStore store(slow);
        auto* game = new TimedGame(tickCount, store, saves);
        ASSERT_EQ(game->errorCode, 0);
        ASSERT_TRUE(game->Create());

        // Some play, then the atoms sorted so that the next frame wins level 1.
        for (int i = 0; i < 200 && tickCount < 20; ++i) std::this_thread::sleep_for(10ms);
        Clock::time_point sorted;
        {
            gw::canvas::EngineLock engine;
            float left = 40, right = 480;
            for (gw::rules::Body* atom : game->Game()->field.atoms) {
                float& x = atom->Tag() == 1 ? left : right;
                atom->SetPosition(x, atom->Tag() == 1 ? 200.0f : 300.0f, gw::rules::kMovedAtomDepth);
                x += 100;
            }
            game->MouseMoved(300, 250);
            sorted = Clock::now();
        }
        for (int i = 0; i < 500 && !saves.NewestKept(); ++i) std::this_thread::sleep_for(10ms);
        saves.WaitSettled();
        ASSERT_EQ(saves.NewestKept(), true);
        std::this_thread::sleep_for(200ms);  // frames after the save, for the intervals below

        gw::canvas::EngineLock engine;
        ASSERT_TRUE(game->State()->finished);
        EXPECT_GE(slow.framesDuringSave, 3) << "the frames stopped while the win was saved";
        EXPECT_NE(slow.saveThread, game->frameThread);

        // The frame intervals from the win to 200 ms after the save, for the record (timing goals are
        // the benchmarks' business, not a test's).
        double worst = 0;
        for (std::size_t i = 1; i < game->ticks.size(); ++i) {
            if (game->ticks[i] < sorted) continue;
            worst = std::max(
                worst,
                std::chrono::duration<double, std::milli>(game->ticks[i] - game->ticks[i - 1]).count());
        }
        RecordProperty("worst_frame_interval_ms", std::to_string(worst));
        RecordProperty(
            "save_ms",
            std::to_string(std::chrono::duration<double, std::milli>(slow.ended - slow.begun).count()));
        std::printf("worst frame interval around the win: %.1f ms (save took %.1f ms)\n", worst,
                    std::chrono::duration<double, std::milli>(slow.ended - slow.begun).count());
    }
    gw::rules::Progress saved;
    ASSERT_TRUE(LoadSaved(saved));
    EXPECT_LT(saved.bestTimes[0], gw::rules::kNoTime);
}

}  // namespace
}  // namespace playtest
