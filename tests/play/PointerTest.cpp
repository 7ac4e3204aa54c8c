// The game window and the pointer: the mouse speed from the cursor of each tick, and a captured pointer
// that leaves the window to the left or above.
#include "PlayTest.h"

namespace playtest {
namespace {

using PointerTest = PlayTest;

TEST_F(PointerTest, TheTickMeasuresTheMouseSpeedFromTheCursorItReads) {
    OGameWindow* game = MakeGame();
    Move(game, 100, 100);
    for (int i = 0; i < 60; ++i) Frame();  // the speed of the first move dies away
    ASSERT_EQ(game->State()->mouseSpeedX, 0);
    // The cursor moves with no event reaching the window (outside it, or between two motion events):
    // the tick still sees where it is.
    headless::SetCursor(game->systemWindow, 500, 40);
    Frame();
    EXPECT_EQ(game->State()->lastCursorX, 500);
    EXPECT_EQ(game->State()->lastCursorY, 40);
    EXPECT_EQ(game->State()->mouseSpeedX, 20);  // 400 * 0.05
    EXPECT_EQ(game->State()->mouseSpeedY, 3);   // 60 * 0.05
}

TEST_F(PointerTest, ACapturedPointerLeftOfOrAboveTheWindowGivesNoSpeedSpike) {
    OGameWindow* game = MakeGame();
    // Hovering a button gives it the capture; then the pointer leaves the window a few pixels to the
    // left (from New, at the left edge) or above (from the close button, at the top).
    struct Case {
        OGraph* button;
        bool left;
    };
    for (const Case c : {Case{game->newButton, true}, Case{game->closeButton, false}}) {
        const int x = static_cast<int>(c.button->absX) + 2, y = static_cast<int>(c.button->absY) + 2;
        Move(game, x, y);
        for (int i = 0; i < 60; ++i) Frame();
        ASSERT_EQ(gw::platform::MouseCaptureOwner(), game->systemWindow);
        const int tx = c.left ? -3 : x, ty = c.left ? y : -2;
        Move(game, tx, ty);
        Frame();
        EXPECT_EQ(game->State()->lastCursorX, tx);
        EXPECT_EQ(game->State()->lastCursorY, ty);
        // Read as unsigned 16-bit, the step would be some 65,000 pixels and block the holes for seconds.
        EXPECT_LT(game->State()->mouseSpeedX, 20);
        EXPECT_LT(game->State()->mouseSpeedY, 20);
    }
}

}  // namespace
}  // namespace playtest
