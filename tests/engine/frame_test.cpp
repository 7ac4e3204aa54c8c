// Frame pacing: one pass of the frame thread, driven by the test with the headless clock.
#include "EngineTest.h"

namespace hl = gw::headless;
using enginetest::EngineTest;

namespace {

// A window whose Tick takes `passMs` of engine clock and counts the frames it was given.
class Timed : public OWindow {
public:
    using OWindow::OWindow;
    void Tick(std::uint32_t now) override {
        ++calls;
        hl::AdvanceClock(passMs);
        OWindow::Tick(now);
    }
    std::uint32_t passMs = 0;
    int calls = 0;
};

struct PaceCase {
    int rateA, rateB;  // rateB 0: one window only
    std::uint32_t passMs;
    std::uint32_t wait;
};

class Pacing : public EngineTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(Pacing, WaitIsTheFastestPeriodLessThePass) {
    const PaceCase c = GetParam();
    hl::SetClock(5000);
    auto* a = MakeWindow<Timed>(100, 100);
    a->frameRate = c.rateA;
    a->passMs = c.passMs;
    if (c.rateB) MakeWindow<Timed>(100, 100)->frameRate = c.rateB;
    EXPECT_EQ(FramePass(), c.wait);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pacing,
                         ::testing::Values(PaceCase{50, 0, 3, 17}, PaceCase{40, 25, 4, 21},
                                           PaceCase{30, 0, 0, 33}, PaceCase{50, 0, 40, 0},
                                           PaceCase{50, 40, 0, 20}));

TEST_F(EngineTest, EmptyRosterPacesAtOnePassASecond) { EXPECT_EQ(FramePass(), 1000u); }

TEST_F(EngineTest, DisabledWindowIsSkippedButSetsThePace) {
    auto* owner = MakeWindow<Timed>(100, 100);
    owner->frameRate = 100;
    auto* dialog = MakeWindow<Timed>(50, 50, owner);
    dialog->frameRate = 20;
    hl::SetClock(1000);
    EXPECT_EQ(FramePass(), 10u);
    EXPECT_EQ(owner->calls, 0);
    EXPECT_EQ(dialog->calls, 1);
}

TEST_F(EngineTest, ASlowWindowRunsOnEverySecondPass) {
    // A 25-frame window under passes 20 ms apart has a frame due on every other pass.
    auto* slow = MakeWindow<Timed>(100, 100);
    slow->frameRate = 25;
    auto* box = new enginetest::Box(0, 0, 5, 5, 0);
    slow->AddObject(box);
    hl::SetClock(1000);
    for (int i = 0; i < 6; ++i) {
        FramePass();
        hl::AdvanceClock(20);
    }
    EXPECT_EQ(slow->calls, 6);
    EXPECT_EQ(box->ticks, 3);
}

TEST_F(EngineTest, CreateClampsTheFrameRateAndEntersTheRoster) {
    CreationSettings().styleFlags = 1;
    auto* window = new OWindow(nullptr);
    window->frameRate = 0;
    EXPECT_FALSE(RosterContains(window));
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->frameRate, 1);
    EXPECT_TRUE(RosterContains(window));
    window->Dispose();
    EXPECT_FALSE(RosterContains(window));
}

}  // namespace
