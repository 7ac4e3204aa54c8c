// Opening and closing dialogs again and again leaves the backend walking no more windows than before.
#include "PlayTest.h"

namespace playtest {
namespace {

using CyclesTest = PlayTest;

TEST_F(CyclesTest, HelpAndLevelsOpenedAndClosedManyTimesLeaveNoWindowEntriesBehind) {
    headless::KeepPresentLog(false);  // the log of every rectangle would be the only thing to grow
    OGameWindow* game = MakeGame();
    Frame();
    const std::size_t atStart = headless::LiveWindowEntries();
    auto cycle = [&] {
        for (const int key : {0x70, 0x71}) {  // F1 help, F2 levels
            Key(game, key);
            OWindow* dialog = Newest<OWindow>();
            ASSERT_NE(dialog, game);
            Frame();
            dialog->PostClose();
            headless::DispatchPending();
            ASSERT_EQ(Newest<OWindow>(), game);
        }
    };
    for (int i = 0; i < 100; ++i) cycle();
    const std::size_t after100 = headless::LiveWindowEntries();
    for (int i = 0; i < 1900; ++i) cycle();
    EXPECT_EQ(after100, atStart);
    EXPECT_EQ(headless::LiveWindowEntries(), after100);
    headless::KeepPresentLog(true);
}

}  // namespace
}  // namespace playtest
