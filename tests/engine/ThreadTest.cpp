// The real frame thread and the engine lock: ticking on its own thread, pacing, stopping, mutual exclusion.
#include <atomic>
#include <chrono>
#include <thread>

#include "EngineTest.h"

namespace hl = gw::headless;

namespace {

using namespace std::chrono_literals;

class Counting : public OWindow {
public:
    using OWindow::OWindow;
    void Tick(std::uint32_t now) override {
        ticks.fetch_add(1);
        // The pass holds the engine lock for the whole tick: another thread cannot take it now.
        std::thread other([this] {
            lockedOut = !gw::canvas::EngineMutex().try_lock();
            if (!lockedOut) gw::canvas::EngineMutex().unlock();
        });
        other.join();
        OWindow::Tick(now);
    }
    std::atomic<int> ticks{0};
    std::atomic<bool> lockedOut{false};
};

// A window whose frame step is its scene's, as a dialog's is.
class SceneOnly : public OWindow {
public:
    SceneOnly() : OWindow(nullptr) { SetTickIsSceneOnly(true); }
};

class FrameThread : public enginetest::RealFrameThreadTest {
protected:
    void SetUp() override {
        RealFrameThreadTest::SetUp();
        gw::engine::WindowCreation().requestedWidth = 100;
        gw::engine::WindowCreation().requestedHeight = 100;
    }
};

TEST_F(FrameThread, TheHostStartsItAndItTicksUnderTheLock) {
    auto* window = new Counting(nullptr);
    EXPECT_TRUE(gw::engine::FrameThreadRunning());
    ASSERT_TRUE(window->Create());
    // The idle thread waits a second between passes, but a window entering the roster wakes it.
    const auto start = std::chrono::steady_clock::now();
    while (window->ticks < 5 && std::chrono::steady_clock::now() < start + 2s)
        std::this_thread::sleep_for(2ms);
    EXPECT_GE(window->ticks.load(), 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 700ms);
    EXPECT_TRUE(window->lockedOut);
}

TEST_F(FrameThread, StopEndsAWaitingThreadWithoutAnotherPass) {
    auto* window = new Counting(nullptr);
    window->frameRate = 1;  // passes a second apart
    ASSERT_TRUE(window->Create());
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (window->ticks < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_GE(window->ticks.load(), 1);
    const int ticks = window->ticks;
    const auto start = std::chrono::steady_clock::now();
    gw::engine::SignalFrameThreadStop();
    EXPECT_TRUE(gw::engine::WaitFrameThreadEnd(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(gw::engine::FrameThreadRunning());
    EXPECT_EQ(window->ticks.load(), ticks);
}

TEST_F(FrameThread, DisposingTheQuittingWindowStopsTheThreadAndPostsQuit) {
    auto* window = new Counting(nullptr);
    ASSERT_TRUE(window->Create());
    window->quitOnDestroy = true;
    window->Dispose();
    EXPECT_FALSE(gw::engine::FrameThreadRunning());
    int code = -1;
    EXPECT_TRUE(hl::QuitPosted(&code));
    EXPECT_EQ(code, 0);
}

// Waits up to `limit` for the frame thread to hold back (or no longer hold back) passes; true if it does.
bool DeferralBecomes(bool deferred, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (gw::engine::framePassesDeferred.load() != deferred && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    return gw::engine::framePassesDeferred.load() == deferred;
}

// Over a still scene the thread stops waking for every pass, but whoever takes the engine lock next
// finds every pass due by then run, each at its own time: the last frame is at most a period old.
TEST_F(FrameThread, PassesOverAStillSceneHaveRunWheneverAnotherThreadTakesTheLock) {
    auto* window = new SceneOnly;
    window->frameRate = 50;
    ASSERT_TRUE(window->Create());
    ASSERT_TRUE(DeferralBecomes(true, 1000ms)) << "a still scene kept the thread waking for every pass";
    std::this_thread::sleep_for(300ms);
    {
        gw::canvas::EngineLock engine;
        EXPECT_LE(gw::engine::EngineClock() - window->lastFrameTime, 20u);
        EXPECT_FALSE(gw::engine::framePassesDeferred.load());
        // Something moves: the thread passes at the frame rate again.
        auto* object = new OGraph;
        window->AddObject(object);
        object->SetVelocity(1, 0, 0);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(gw::engine::framePassesDeferred.load()) << "a moving object's window is held back";
    gw::canvas::EngineLock engine;
    EXPECT_GE(window->objects.front()->relX, 5.0f);
}

// A window whose own Tick may do more than its scene's keeps every pass, however still its scene.
TEST_F(FrameThread, AWindowWithATickOfItsOwnKeepsEveryPass) {
    auto* window = new Counting(nullptr);
    window->frameRate = 50;
    ASSERT_TRUE(window->Create());
    EXPECT_FALSE(DeferralBecomes(true, 300ms));
    EXPECT_GE(window->ticks.load(), 8);
}

TEST(EngineLockTest, IsRecursiveAndExcludesOtherThreads) {
    gw::canvas::EngineLock outer;
    {
        gw::canvas::EngineLock inner;  // the same thread takes it again
        bool other = true;
        std::thread([&] {
            other = gw::canvas::EngineMutex().try_lock();
            if (other) gw::canvas::EngineMutex().unlock();
        }).join();
        EXPECT_FALSE(other);
    }
}

}  // namespace
