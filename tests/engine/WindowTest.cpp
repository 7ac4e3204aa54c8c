// Engine window: creation sizes and back buffer, placement, frame pacing, modality, closing and the event
// table.
#include <string>

#include "EngineTest.h"

namespace hl = gw::headless;
using enginetest::BufferPixel;
using enginetest::EngineTest;

namespace {

struct SizeCase {
    std::uint32_t style;
    int outerW, outerH;
    int clientW, clientH;
};

class WindowSizes : public EngineTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizes, ClientAreaFollowsTheFrameOfTheStyle) {
    const SizeCase c = GetParam();
    gw::engine::WindowCreation().styleFlags = c.style;
    gw::engine::WindowCreation().requestedWidth = c.outerW;
    gw::engine::WindowCreation().requestedHeight = c.outerH;
    auto* window = new OWindow(nullptr);
    ASSERT_EQ(window->errorCode, 0);
    EXPECT_EQ(window->width, c.clientW);
    EXPECT_EQ(window->height, c.clientH);
    const hl::WindowInfo info = hl::Info(window->systemWindow);
    EXPECT_EQ(info.outer.right - info.outer.left, c.outerW ? c.outerW : 1024);
    EXPECT_EQ(info.outer.bottom - info.outer.top, c.outerH ? c.outerH : 768);
    window->Dispose();
}

INSTANTIATE_TEST_SUITE_P(Styles, WindowSizes,
                         ::testing::Values(SizeCase{7, 800, 600, 794, 594},    // dialog frame
                                           SizeCase{3, 400, 400, 400, 400},    // borderless
                                           SizeCase{1, 0, 0, 1024, 768},       // 0 = the screen's size
                                           SizeCase{6, 300, 200, 296, 176}));  // title bar, thin border

TEST_F(EngineTest, NewWindowHasItsCaptionBackBufferAndState) {
    gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;  // red C0, green C0, blue FF
    auto* main = new OWindow(nullptr);
    ASSERT_EQ(main->errorCode, 0);
    EXPECT_EQ(hl::Info(main->systemWindow).caption, "Main window");
    EXPECT_TRUE(main->closeRequest);
    EXPECT_EQ(main->frameRate, 50);
    EXPECT_TRUE(hl::Info(main->systemWindow).shown);
    EXPECT_TRUE(gw::engine::IsLiveWindow(main));

    // As large as the screen, 24-bit rows padded to 4 bytes, all background.
    EXPECT_EQ(main->BufferWidth(), 1024);
    EXPECT_EQ(main->BufferHeight(), 768);
    EXPECT_EQ(main->stride, 3072);
    EXPECT_EQ(main->bufferHeader.sizeImage, 3072u * 768u);
    EXPECT_EQ(main->bufferHeader.xPelsPerMeter, 2816);
    EXPECT_EQ(BufferPixel(main, 0, 0), 0xC0C0FFu);
    EXPECT_EQ(BufferPixel(main, 1023, 767), 0xC0C0FFu);

    auto* dialog = new OWindow(main);
    EXPECT_EQ(hl::Info(dialog->systemWindow).caption, "Dialog window");
    dialog->SetCaption("Gatewarden");
    EXPECT_EQ(hl::Info(dialog->systemWindow).caption, "Gatewarden");
    EXPECT_EQ(dialog->caption, "Gatewarden");
    dialog->Dispose();
    main->Dispose();
    EXPECT_FALSE(gw::engine::IsLiveWindow(main));
}

TEST_F(EngineTest, WithoutASystemWindowTheErrorCodeIsOne) {
    hl::FailWindowCreation(true);
    auto* window = new OWindow(nullptr);
    hl::FailWindowCreation(false);
    EXPECT_EQ(window->errorCode, 1);
    EXPECT_EQ(window->pixels, nullptr);
    EXPECT_FALSE(gw::engine::IsLiveWindow(window));
    window->Dispose();  // the opener's clean-up must still work
}

TEST_F(EngineTest, PlacementCentresOnTheOwnerOrTheScreen) {
    // Owner with the outer rectangle (100, 100, 900, 700).
    OWindow* owner = MakeWindow(800, 600);
    ASSERT_TRUE(owner->MoveTo(100.9f, 100.2f));  // truncated
    EXPECT_EQ(hl::Info(owner->systemWindow).outer.left, 100);
    OWindow* child = MakeWindow(300, 200, owner);
    const auto childRect = hl::Info(child->systemWindow).outer;
    EXPECT_EQ(childRect.left, 350);
    EXPECT_EQ(childRect.top, 300);
    child->Dispose();

    OWindow* onScreen = MakeWindow(400, 400);
    EXPECT_EQ(hl::Info(onScreen->systemWindow).outer.left, 312);
    EXPECT_EQ(hl::Info(onScreen->systemWindow).outer.top, 184);

    gw::engine::WindowCreation().placementFlags = 0;
    OWindow* unplaced = MakeWindow(400, 400);
    EXPECT_EQ(hl::Info(unplaced->systemWindow).outer.left, 0);
    EXPECT_EQ(hl::Info(unplaced->systemWindow).outer.top, 0);

    gw::engine::WindowCreation().placementFlags = 4;  // vertically only
    OWindow* vertical = MakeWindow(400, 400);
    EXPECT_EQ(hl::Info(vertical->systemWindow).outer.left, 0);
    EXPECT_EQ(hl::Info(vertical->systemWindow).outer.top, 184);
}

TEST_F(EngineTest, TickRunsAFrameOnlyWhenAFramePeriodHasPassed) {
    OWindow* window = MakeWindow(100, 100);
    auto* box = new enginetest::Box(0, 0, 10, 10, 0xFF0000);
    window->AddObject(box);
    // First Tick runs at once (last frame time 0); at 50 fps ticks 10 ms apart alternate.
    const std::uint32_t times[] = {1000, 1010, 1020, 1030, 1040};
    const int expected[] = {1, 1, 2, 2, 3};
    for (int i = 0; i < 5; ++i) {
        window->Tick(times[i]);
        EXPECT_EQ(box->ticks, expected[i]) << "at " << times[i];
    }
    EXPECT_EQ(window->lastFrameTime, 1040u);

    // The clock wraps: differences are unsigned 32-bit.
    window->lastFrameTime = 0xFFFFFFF0u;
    window->Tick(0x10);  // 32 ms later
    EXPECT_EQ(box->ticks, 4);

    // With the close request set the time moves on but nothing is ticked or drawn.
    window->closeRequest = true;
    hl::ClearPresentLog();
    window->Tick(2000);
    EXPECT_EQ(window->lastFrameTime, 2000u);
    EXPECT_EQ(box->ticks, 4);
    EXPECT_TRUE(hl::PresentLog().empty());
}

TEST_F(EngineTest, OwnedWindowDisablesItsOwnerUntilItIsGone) {
    OWindow* owner = MakeWindow(400, 300);
    auto* box = new enginetest::Box(0, 0, 10, 10, 0xFF);
    owner->AddObject(box);
    hl::SetClock(1000);
    gw::engine::FramePass();
    ASSERT_EQ(box->ticks, 1);

    OWindow* dialog = MakeWindow(200, 100, owner);
    EXPECT_TRUE(owner->disabled);
    EXPECT_FALSE(hl::Info(owner->systemWindow).enabled);
    // The dialog lies directly above its owner.
    const auto order = hl::StackingOrder();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], dialog->systemWindow);
    EXPECT_EQ(order[1], owner->systemWindow);

    // The frame thread skips the disabled owner, and the system gives it no input.
    hl::AdvanceClock(100);
    gw::engine::FramePass();
    EXPECT_EQ(box->ticks, 1);

    // The dialog closes itself; its destroy event disposes of it and re-enables the owner.
    dialog->PostClose();
    hl::DispatchPending();
    EXPECT_FALSE(gw::engine::IsLiveWindow(dialog));
    EXPECT_FALSE(owner->disabled);
    EXPECT_TRUE(hl::Info(owner->systemWindow).enabled);
    EXPECT_EQ(hl::ActiveWindow(), owner->systemWindow);
    hl::AdvanceClock(100);
    gw::engine::FramePass();
    EXPECT_EQ(box->ticks, 2);
}

TEST_F(EngineTest, DisposingAnOwnerTakesItsOwnedWindowsWithIt) {
    OWindow* owner = MakeWindow(400, 300);
    OWindow* dialog = MakeWindow(200, 100, owner);
    const auto dialogSystem = dialog->systemWindow;
    owner->Dispose();
    EXPECT_FALSE(gw::engine::IsLiveWindow(dialog));
    EXPECT_FALSE(hl::Info(dialogSystem).exists);
    EXPECT_TRUE(gw::engine::LiveWindows().empty());

    // An owned window that outlives its owner never follows the dead owner pointer.
    OWindow* second = MakeWindow(400, 300);
    OWindow* survivor = MakeWindow(200, 100, second);
    survivor->deleteOnDestroy = false;
    second->Dispose();
    ASSERT_TRUE(gw::engine::IsLiveWindow(survivor));
    EXPECT_EQ(survivor->owner, nullptr);
    survivor->Command(nullptr, 1024);  // would reach the owner's Command
    survivor->Dispose();
}

class Vetoing : public OWindow {
public:
    using OWindow::OWindow;
    void QueryClose(bool& allow) override {
        ++asked;
        allow = false;
    }
    int asked = 0;
};

TEST_F(EngineTest, QueryCloseCanRefuseACloseUnlessTheWindowIsClosing) {
    auto* window = MakeWindow<Vetoing>(200, 200);
    hl::CloseRequest(window->systemWindow);
    hl::DispatchPending();
    EXPECT_EQ(window->asked, 1);
    EXPECT_TRUE(gw::engine::IsLiveWindow(window));
    EXPECT_TRUE(hl::Info(window->systemWindow).exists);

    window->status |= OWindow::kClosing;
    hl::CloseRequest(window->systemWindow);
    hl::DispatchPending();
    EXPECT_EQ(window->asked, 1);
    EXPECT_FALSE(hl::Info(window->systemWindow).exists);
    window->Dispose();
}

TEST_F(EngineTest, DestroyedWindowDisposesOfItselfOrQuits) {
    OWindow* game = MakeWindow(300, 300);
    game->quitOnDestroy = true;
    game->deleteOnDestroy = false;
    hl::DestroyRequest(game->systemWindow);
    hl::DispatchPending();
    EXPECT_FALSE(gw::engine::IsLiveWindow(game));
    int code = -1;
    EXPECT_TRUE(hl::QuitPosted(&code));
    EXPECT_EQ(code, 0);
    hl::ClearRecords();  // the quit message would hold up the queue

    // Neither flag: the window stays (detached) for its maker to dispose of.
    OWindow* kept = MakeWindow(300, 300);
    kept->deleteOnDestroy = false;
    hl::DestroyRequest(kept->systemWindow);
    hl::DispatchPending();
    EXPECT_TRUE(gw::engine::IsLiveWindow(kept));
    EXPECT_FALSE(hl::Info(kept->systemWindow).attached);
    kept->Dispose();
}

// Records what the message handling makes of system events.
class Recorder : public OWindow {
public:
    using OWindow::OWindow;
    void MouseMoved(int x, int y) override {
        log += "move " + std::to_string(x) + "," + std::to_string(y) + ";";
    }
    void KeyDown(int c, int x, int y) override { Add("down", c, x, y); }
    void KeyUp(int c, int x, int y) override { Add("up", c, x, y); }
    void Char(std::uint8_t ch) override { log += "char " + std::to_string(ch) + ";"; }
    void CaptureLost() override { log += "lost;"; }
    std::string log;

private:
    void Add(const char* what, int c, int x, int y) {
        log += std::string(what) + " " + std::to_string(c) + " " + std::to_string(x) + "," +
               std::to_string(y) + ";";
    }
};

TEST_F(EngineTest, SystemEventsBecomeTheWindowOperations) {
    auto* window = MakeWindow<Recorder>(200, 200);
    const auto sys = window->systemWindow;
    hl::MouseMove(sys, 10, 20);
    hl::ButtonDown(sys, 1, 11, 21);  // left press: at the cursor position
    hl::ButtonUp(sys, 1, 12, 22);
    hl::ButtonDown(sys, 2, 13, 23);
    hl::ButtonUp(sys, 4, 14, 24);
    hl::DispatchPending();
    hl::SetCursor(sys, 5, 6);  // keys take the cursor position
    hl::KeyDown(sys, 0x70);
    hl::KeyUp(sys, 0x70);
    hl::Char(sys, 0xE9);
    hl::MouseMove(sys, -1, 3);  // signed: a captured pointer left of the window is negative
    hl::DispatchPending();
    EXPECT_EQ(window->log,
              "move 10,20;down 1 11,21;up 1 12,22;down 2 13,23;up 4 14,24;down 112 5,6;up 112 5,6;"
              "char 233;move -1,3;");

    // A repaint request presents that part of the back buffer.
    hl::ClearPresentLog();
    hl::Paint(sys, {2, 3, 12, 8});
    hl::DispatchPending();
    const auto log = hl::PresentLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].x, 2);
    EXPECT_EQ(log[0].y, 3);
    EXPECT_EQ(log[0].w, 10);
    EXPECT_EQ(log[0].h, 5);

    // Losing the system capture to another window.
    OWindow* other = MakeWindow(50, 50);
    gw::platform::CaptureMouse(window->systemWindow);
    gw::platform::CaptureMouse(other->systemWindow);
    EXPECT_NE(window->log.find("lost;"), std::string::npos);
}

TEST_F(EngineTest, MinimiseRestoreAndSize) {
    OWindow* window = MakeWindow(200, 100);
    window->ShowRestored(false);
    EXPECT_TRUE(hl::Info(window->systemWindow).minimised);
    window->ShowRestored(true);
    EXPECT_FALSE(hl::Info(window->systemWindow).minimised);
    int x = -1, y = -1;
    hl::SetCursor(window->systemWindow, 7, 9);
    window->CursorPosition(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

}  // namespace
