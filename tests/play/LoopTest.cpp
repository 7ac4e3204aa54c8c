// The whole program on the real event loop and frame thread of the headless backend, with a player on a
// thread of its own: the intro ended by a key, the game ticking by itself, then Exit and Yes.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "PlayTest.h"
#include "app/Startup.h"
#include "dialogs/Wndexit.h"
#include "hosts/desktop/Desktop.h"

namespace playtest {
namespace {

using namespace std::chrono_literals;

// Waits up to `seconds` for `found` (checked under the engine lock) to give a window.
template <class W>
W* WaitFor(const std::function<W*()>& found, int seconds = 5) {
    for (int i = 0; i < seconds * 100; ++i) {
        {
            gw::canvas::EngineLock engine;
            if (W* w = found()) return w;
        }
        std::this_thread::sleep_for(10ms);
    }
    return nullptr;
}

template <class W>
W* LiveOf() {
    for (OWindow* w : gw::engine::LiveWindows())
        if (auto* found = dynamic_cast<W*>(w);
            found && gw::engine::RosterContains(found) && !found->closeRequest)
            return found;
    return nullptr;
}

// Queues a click at the centre of a control, as the system would deliver it.
void ClickQueued(OWindow* window, const OGraph* control) {
    gw::platform::WindowHandle handle = nullptr;
    int x = 0, y = 0;
    {
        gw::canvas::EngineLock engine;
        handle = window->systemWindow;
        x = static_cast<int>(control->absX + control->w / 2);
        y = static_cast<int>(control->absY + control->h / 2);
    }
    headless::MouseMove(handle, x, y);
    std::this_thread::sleep_for(50ms);
    headless::ButtonDown(handle, 1, x, y);
    headless::ButtonUp(handle, 1, x, y);
}

// The intro ends by a key (on the user-interface thread) or by itself (on the frame thread, which the
// start-up loop then sees from the user-interface thread).
class LoopTest : public PlayTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        headless::UseRealClock(false);
        PlayTest::TearDown();
    }
};

TEST_P(LoopTest, ProgramRunsFromIntroToExitPageOnTheRealLoop) {
    const bool keyEndsIntro = GetParam();
    headless::UseRealClock(true);
    bool played = false;
    float atomMoved = 0;
    std::atomic<bool> ended{false};

    std::thread player([&] {
        // Whatever goes wrong, the program is told to end, so the test never hangs.
        struct EndAnyway {
            std::atomic<bool>& ended;
            ~EndAnyway() {
                for (int i = 0; i < 500 && !ended; ++i) std::this_thread::sleep_for(10ms);
                if (!ended) gw::platform::PostQuit(99);
            }
        } endAnyway{ended};
        auto* intro = WaitFor<OWndIntro>([] { return LiveOf<OWndIntro>(); });
        if (!intro) return;
        if (keyEndsIntro) {
            gw::platform::WindowHandle introWindow;
            {
                gw::canvas::EngineLock engine;
                introWindow = intro->systemWindow;
            }
            headless::KeyDown(introWindow, ' ');
        }

        // The intro's own end comes about three seconds after the middle piece appears.
        auto* game = WaitFor<OGameWindow>([] { return LiveOf<OGameWindow>(); }, keyEndsIntro ? 5 : 30);
        if (!game) return;
        float x0;
        {
            gw::canvas::EngineLock engine;
            x0 = game->Game()->field.atoms[0]->X();
        }
        std::this_thread::sleep_for(300ms);
        {
            gw::canvas::EngineLock engine;
            atomMoved = game->Game()->field.atoms[0]->X() - x0;
        }
        ClickQueued(game, game->exitButton);
        auto* quit = WaitFor<OWndExit>([] { return LiveOf<OWndExit>(); });
        if (!quit) return;
        ClickQueued(quit, quit->yesButton);
        played = true;
    });
    const int code = gw::desktop::RunGatewarden();
    ended = true;
    player.join();

    EXPECT_TRUE(played);
    EXPECT_NE(atomMoved, 0) << "the frame thread did not tick the game";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(StateFile()));
    const auto opens = headless::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, "../html/Games.html");
    EXPECT_TRUE(gw::engine::LiveWindows().empty());
    EXPECT_FALSE(gw::engine::FrameThreadRunning());
}

INSTANTIATE_TEST_SUITE_P(IntroEnd, LoopTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ByKey" : "ByItself";
                         });

}  // namespace
}  // namespace playtest
