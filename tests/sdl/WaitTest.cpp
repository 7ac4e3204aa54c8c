// The user-interface thread's wake-up: every wake ends the sleep it meets or the next one, by either way
// of sleeping, and is taken once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "hosts/sdl/Wait.h"

namespace {

using gw::sdl::WakePipe;
using End = WakePipe::End;
using Clock = std::chrono::steady_clock;

// A sleep of either kind: on the condition variable, or polling the pipe beside a descriptor that
// never becomes readable (a pipe nobody writes).
struct Sleeper {
    bool polls;
    int quiet;
    End operator()(WakePipe& wake, int timeoutMs) const {
        return polls ? wake.Sleep(quiet, timeoutMs) : wake.SleepUntilWoken(timeoutMs);
    }
};

class WakeTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_EQ(pipe(quiet_), 0); }
    void TearDown() override {
        close(quiet_[0]);
        close(quiet_[1]);
    }
    Sleeper Sleep() const { return Sleeper{GetParam(), quiet_[0]}; }
    int quiet_[2] = {-1, -1};
};

TEST_P(WakeTest, AWakeBeforeTheSleepEndsItAtOnceAndIsTakenOnce) {
    WakePipe wake;
    ASSERT_TRUE(wake.Usable());
    wake.Wake();
    wake.Wake();  // two wake-ups before one sleep are answered by that one
    const auto start = Clock::now();
    EXPECT_EQ(Sleep()(wake, 5000), End::Woken);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(Sleep()(wake, 20), End::Timeout);
}

TEST_P(WakeTest, AWakeFromAnotherThreadEndsTheSleep) {
    WakePipe wake;
    const auto start = Clock::now();
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        wake.Wake();
    });
    EXPECT_EQ(Sleep()(wake, 10000), End::Woken);
    waker.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Sleep()(wake, 20), End::Timeout);
}

INSTANTIATE_TEST_SUITE_P(BothSleeps, WakeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Polling" : "OnTheConditionVariable"; });

// A signal's wake-up only writes the pipe: a polling sleep sees it at once, after the condition
// variable's sleep has run to its limit.
TEST(WakeFromSignal, ReachesTheNextPollingSleep) {
    WakePipe wake;
    int quiet[2];
    ASSERT_EQ(pipe(quiet), 0);
    wake.WakeFromSignal();
    EXPECT_EQ(wake.SleepUntilWoken(10), End::Timeout);
    EXPECT_EQ(wake.Sleep(quiet[0], 5000), End::Woken);
    EXPECT_EQ(wake.Sleep(quiet[0], 20), End::Timeout);
    // Input on the watched descriptor is reported as input, a wake-up or not.
    const char byte = 1;
    ASSERT_EQ(write(quiet[1], &byte, 1), 1);
    wake.Wake();
    EXPECT_EQ(wake.Sleep(quiet[0], 5000), End::Input);
    close(quiet[0]);
    close(quiet[1]);
}

}  // namespace
