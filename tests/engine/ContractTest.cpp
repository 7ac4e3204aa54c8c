// What the engine hands its host: one present call per frame, no thread of its own, a dialog's owner
// disabled, and signed pointer positions routed to the window (what every host owes the engine is
// tests/platform/contract's).
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"

namespace {

namespace hl = gw::headless;
using enginetest::EngineTest;

TEST_F(EngineTest, ARedrawPresentsAllOfItsRectanglesInOneCall) {
    OWindow* window = MakeWindow(300, 200);
    hl::DispatchPending();  // the first paint
    hl::ClearPresentLog();
    const auto before = hl::PresentCalls();
    // Three places far apart: no bounding box may join them, and no frame may arrive in pieces.
    window->AddDirtyRect({0, 0, 10, 10});
    window->AddDirtyRect({200, 150, 230, 170});
    window->AddDirtyRect({100, 20, 101, 190});
    window->Redraw();
    EXPECT_EQ(hl::PresentCalls(), before + 1);
    const auto log = hl::PresentLog();
    ASSERT_EQ(log.size(), 3u);
    std::set<std::string> rects;
    for (const auto& r : log) {
        EXPECT_EQ(r.call, before + 1);
        rects.insert(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
                     std::to_string(r.h));
    }
    EXPECT_EQ(rects, (std::set<std::string>{"0,0 10x10", "200,150 30x20", "100,20 1x170"}));

    // A frame with nothing to show presents nothing; the next one is again a single call.
    window->Redraw();
    EXPECT_EQ(hl::PresentCalls(), before + 1);
    window->AddDirtyRect({5, 5, 6, 6});
    window->AddDirtyRect({50, 5, 60, 6});
    window->Redraw();
    EXPECT_EQ(hl::PresentCalls(), before + 2);
    EXPECT_EQ(hl::PresentLog().size(), 5u);
}

TEST_F(EngineTest, AWindowStartsNoThreadAndAnyHostTicksItThroughTheFramePass) {
    struct Counting : OWindow {
        using OWindow::OWindow;
        void Tick(std::uint32_t now) override {
            times.push_back(now);
            OWindow::Tick(now);
        }
        std::vector<std::uint32_t> times;
    };
    auto* window = MakeWindow<Counting>(100, 100);
    EXPECT_FALSE(gw::engine::FrameThreadRunning()) << "the frame thread is the host's business";
    EXPECT_TRUE(gw::engine::RosterContains(window));
    // A host with one thread runs the passes at its own times and waits what each pass returns.
    hl::SetClock(45);  // the pass took 5 ms of the host's clock
    EXPECT_EQ(gw::engine::FramePass(40), 15u);
    hl::SetClock(60);
    EXPECT_EQ(gw::engine::FramePass(60), 20u);
    EXPECT_EQ(window->times, (std::vector<std::uint32_t>{40, 60}));
}

// Records what reaches the window from the capture and the pointer.
class CaptureWindow : public OWindow {
public:
    using OWindow::OWindow;
    void CaptureLost() override {
        ++lost;
        OWindow::CaptureLost();
    }
    void MouseMoved(int x, int y) override {
        lastX = x;
        lastY = y;
    }
    int lost = 0;
    int lastX = 0, lastY = 0;
};

// What the backend owes when a window that holds the capture is disabled is the contract suite's; here,
// that opening a modal dialog is such a disabling, heard once by the owner.
TEST_F(EngineTest, OpeningADialogTakesThePointerCaptureFromItsOwner) {
    auto* owner = MakeWindow<CaptureWindow>(300, 200);
    gw::platform::CaptureMouse(owner->systemWindow);
    ASSERT_EQ(gw::platform::MouseCaptureOwner(), owner->systemWindow);
    MakeWindow(100, 80, owner);
    EXPECT_TRUE(owner->disabled);
    EXPECT_EQ(gw::platform::MouseCaptureOwner(), nullptr);
    EXPECT_EQ(owner->lost, 1);
}

TEST_F(EngineTest, ACapturedPointerFarOutsideTheWindowArrivesWithSignedPositions) {
    auto* window = MakeWindow<CaptureWindow>(300, 200);
    gw::platform::CaptureMouse(window->systemWindow);
    struct Case {
        int x, y;
    };
    for (const Case c :
         {Case{-1, 5}, Case{-40, -3}, Case{5, -70000}, Case{70000, 250}, Case{-32769, 32768}}) {
        hl::MouseMove(window->systemWindow, c.x, c.y);
        hl::DispatchPending();
        EXPECT_EQ(window->lastX, c.x);
        EXPECT_EQ(window->lastY, c.y);
        int cx = 0, cy = 0;
        window->CursorPosition(cx, cy);
        EXPECT_EQ(cx, c.x);
        EXPECT_EQ(cy, c.y);
    }
    gw::platform::ReleaseMouse();
}

}  // namespace
