// Frame pacing: one pass of the frame thread, driven by the test with the headless clock.
#include <chrono>

#include "EngineTest.h"
#include "engine/TickPhase.h"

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
    EXPECT_EQ(gw::engine::FramePass(), c.wait);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pacing,
                         ::testing::Values(PaceCase{50, 0, 3, 17}, PaceCase{40, 25, 4, 21},
                                           PaceCase{30, 0, 0, 33}, PaceCase{50, 0, 40, 0},
                                           PaceCase{50, 40, 0, 20}));

TEST_F(EngineTest, EmptyRosterPacesAtOnePassASecond) { EXPECT_EQ(gw::engine::FramePass(), 1000u); }

TEST_F(EngineTest, DisabledWindowIsSkippedButSetsThePace) {
    auto* owner = MakeWindow<Timed>(100, 100);
    owner->frameRate = 100;
    auto* dialog = MakeWindow<Timed>(50, 50, owner);
    dialog->frameRate = 20;
    hl::SetClock(1000);
    EXPECT_EQ(gw::engine::FramePass(), 10u);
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
        gw::engine::FramePass();
        hl::AdvanceClock(20);
    }
    EXPECT_EQ(slow->calls, 6);
    EXPECT_EQ(box->ticks, 3);
}

TEST_F(EngineTest, CreateClampsTheFrameRateAndEntersTheRoster) {
    gw::engine::WindowCreation().styleFlags = 1;
    auto* window = new OWindow(nullptr);
    window->frameRate = 0;
    EXPECT_FALSE(gw::engine::RosterContains(window));
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->frameRate, 1);
    EXPECT_TRUE(gw::engine::RosterContains(window));
    window->Dispose();
    EXPECT_FALSE(gw::engine::RosterContains(window));
}

}  // namespace

// Where the engine clock's steps lie, learnt from readings between steady times: the frame thread
// wakes when the step that makes a frame due has certainly come, and never outside the millisecond
// it would otherwise wait in.
namespace {

using Steady = std::chrono::steady_clock;
Steady::time_point At(double ms) {
    return Steady::time_point{
        std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double, std::milli>(ms))};
}
double Ms(Steady::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// A clock that steps at whole milliseconds plus 0.3: it shows k from k + 0.3 ms on.
std::uint32_t ShiftedClock(double ms) { return static_cast<std::uint32_t>(ms - 0.3); }

}  // namespace

TEST(TickPhase, ReadingsNarrowTheStepsDownToWhereTheyFall) {
    gw::engine::TickPhase phase;
    EXPECT_DOUBLE_EQ(Ms(phase.WakeFor(125, At(1000), At(1001))), 1001) << "nothing known: the latest";
    // Readings at scattered times, 10 microseconds each, one just after a step and one just before.
    for (double t : {100.95, 126.05, 150.32, 175.28, 200.31, 225.9}) {
        phase.Observe(At(t), At(t + 0.01), ShiftedClock(t + 0.005));
    }
    EXPECT_LT(phase.Uncertainty(), std::chrono::microseconds(100));
    const double wake = Ms(phase.WakeFor(250, At(249.5), At(251)));
    EXPECT_GE(wake, 250.3) << "the step has come";
    EXPECT_LT(wake, 250.35);
    EXPECT_EQ(ShiftedClock(wake), 250u);
}

TEST(TickPhase, AReadingThatContradictsTheOthersStartsAfresh) {
    gw::engine::TickPhase phase;
    for (double t : {100.31, 125.4, 150.9}) phase.Observe(At(t), At(t + 0.01), ShiftedClock(t));
    // The clock was set back by 40 ms (a hand-driven clock, a host that restarted it).
    phase.Observe(At(175.5), At(175.51), ShiftedClock(175.5) - 40);
    EXPECT_EQ(phase.Uncertainty(), std::chrono::microseconds(1010));
    EXPECT_NEAR(Ms(phase.WakeFor(135 + 25, At(199), At(201))), 200.51, 1e-9);
}

TEST(TickPhase, TheWakeStaysWithinWhatTheCallerAllows) {
    gw::engine::TickPhase phase;
    phase.Observe(At(100.31), At(100.32), 100);
    phase.Observe(At(100.33), At(100.34), 100);
    // A step asked for far from the readings (a clock driven by hand) is held to the bounds given.
    EXPECT_DOUBLE_EQ(Ms(phase.WakeFor(100000, At(124), At(125))), 125);
    EXPECT_DOUBLE_EQ(Ms(phase.WakeFor(5, At(124), At(125))), 124);
    // Readings whose later time comes first say nothing.
    gw::engine::TickPhase other;
    other.Observe(At(10), At(9), 10);
    EXPECT_DOUBLE_EQ(Ms(other.WakeFor(35, At(34), At(35))), 35);
}
