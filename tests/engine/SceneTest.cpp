// Scene and redraw: dirty-rectangle subtraction, notice merging, drawing order and what gets presented.
#include <cmath>
#include <vector>

#include "EngineTest.h"
#include "controls/Ocontrol.h"

namespace hl = gw::headless;
using enginetest::Box;
using enginetest::BufferPixel;
using enginetest::EngineTest;

namespace {

struct DirtyCase {
    const char* name;
    std::vector<ORECT> added;
    std::vector<ORECT> expected;
};

class DirtyRects : public EngineTest, public ::testing::WithParamInterface<DirtyCase> {};

TEST_P(DirtyRects, StayFreeOfOverlaps) {
    OWindow* window = MakeWindow(100, 100);
    for (const ORECT& r : GetParam().added) window->AddDirtyRect(r);
    EXPECT_EQ(window->dirty, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirtyRects,
    ::testing::Values(
        DirtyCase{"overlapCorner",
                  {{0, 0, 10, 10}, {5, 5, 15, 15}},
                  {{0, 0, 10, 10}, {10, 5, 15, 15}, {5, 10, 10, 15}}},
        DirtyCase{"same", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
        DirtyCase{"covered", {{0, 0, 10, 10}, {2, 2, 8, 8}}, {{0, 0, 10, 10}}},
        DirtyCase{"disjoint", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        DirtyCase{"empty", {{5, 5, 5, 9}, {0, 0, 10, 10}, {3, 3, 2, 9}}, {{0, 0, 10, 10}}},
        // A rectangle around an existing one falls into top, right, bottom and left pieces, in that order.
        DirtyCase{"around",
                  {{4, 4, 6, 6}, {0, 0, 10, 10}},
                  {{4, 4, 6, 6}, {0, 0, 10, 4}, {6, 4, 10, 10}, {0, 6, 6, 10}, {0, 4, 4, 6}}},
        // Each piece is cut again by every later rectangle of the list.
        DirtyCase{"twoCuts",
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 0, 25, 10}},
                  {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A scene test: a window with a white background and a present log read back after each redraw.
class Scene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        window = MakeWindow(200, 200, nullptr, 0xFFFFFF);
        hl::ClearPresentLog();
    }
    std::vector<hl::PresentRecord> Presented() {
        auto log = hl::PresentLog();
        hl::ClearPresentLog();
        return log;
    }
    static bool Has(const std::vector<hl::PresentRecord>& log, int x, int y, int w, int h) {
        for (const auto& p : log)
            if (p.x == x && p.y == y && p.w == w && p.h == h) return true;
        return false;
    }
    OWindow* window = nullptr;
};

TEST_F(Scene, AddedObjectIsDrawnAndPresentedOnce) {
    auto* box = new Box(10, 20, 30, 40, 0xFF0000);
    window->AddObject(box);
    ASSERT_EQ(window->pending.size(), 1u);
    window->Redraw();
    const auto log = Presented();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Has(log, 10, 20, 30, 40));
    EXPECT_EQ(hl::ScreenPixel(window->systemWindow, 10, 20), 0xFF0000u);
    EXPECT_EQ(hl::ScreenPixel(window->systemWindow, 39, 59), 0xFF0000u);
    EXPECT_EQ(BufferPixel(window, 40, 20), 0xFFFFFFu);

    // An unchanged scene draws and presents nothing.
    const int draws = box->draws;
    window->Redraw();
    EXPECT_TRUE(Presented().empty());
    EXPECT_EQ(box->draws, draws);
}

TEST_F(Scene, AMoveRepaintsTheOldPlaceAndDrawsTheNewOne) {
    auto* box = new Box(10, 10, 20, 20, 0x00FF00);
    window->AddObject(box);
    window->Redraw();
    Presented();
    box->SetPosition(100, 100, 0);
    box->SetPosition(120, 110, 0);  // several moves before a redraw cost one hide and one show
    window->Redraw();
    const auto log = Presented();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(Has(log, 10, 10, 20, 20));
    EXPECT_TRUE(Has(log, 120, 110, 20, 20));
    EXPECT_EQ(hl::ScreenPixel(window->systemWindow, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(hl::ScreenPixel(window->systemWindow, 125, 115), 0x00FF00u);
}

TEST_F(Scene, AnObjectMovedAndHiddenRepaintsOnlyWhereItWasDrawn) {
    auto* box = new Box(10, 10, 20, 20, 0x00FF00);
    window->AddObject(box);
    window->Redraw();
    Presented();
    box->SetPosition(100, 100, 0);  // hide at A, show at B
    box->SetVisible(false);         // hide at B
    window->Redraw();
    const auto log = Presented();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Has(log, 10, 10, 20, 20));
    EXPECT_EQ(BufferPixel(window, 15, 15), 0xFFFFFFu);
    EXPECT_TRUE(window->display.empty());
}

TEST_F(Scene, NoticesOfObjectsNeverOnScreenMergeAway) {
    // Shown at A, hidden, shown at B: only B is drawn; A was never drawn so it is not repainted.
    auto* box = new Box(10, 10, 20, 20, 0x0000FF);
    box->visible = false;
    window->AddObject(box);
    box->SetVisible(true);
    box->SetVisible(false);
    box->SetPosition(50, 50, 0);
    box->SetVisible(true);
    window->Redraw();
    auto log = Presented();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Has(log, 50, 50, 20, 20));

    // Shown and hidden again at the same place: nothing at all.
    auto* flash = new Box(100, 100, 10, 10, 0x0000FF);
    window->AddObject(flash);
    flash->SetVisible(false);
    window->Redraw();
    EXPECT_TRUE(Presented().empty());
    EXPECT_TRUE(window->dirty.empty());
}

TEST_F(Scene, DrawingOrderIsDepthThenOrderNumber) {
    auto* back = new Box(0, 0, 50, 50, 0x111111, 5);  // further back, added last
    auto* first = new Box(10, 0, 50, 50, 0x222222, 0);
    auto* second = new Box(20, 0, 50, 50, 0x333333, 0);  // same depth, added later: on top
    window->AddObject(first);
    window->AddObject(second);
    window->AddObject(back);
    window->Redraw();
    EXPECT_EQ(BufferPixel(window, 5, 5), 0x111111u);
    EXPECT_EQ(BufferPixel(window, 15, 5), 0x222222u);
    EXPECT_EQ(BufferPixel(window, 25, 5), 0x333333u);
    EXPECT_EQ(BufferPixel(window, 65, 5), 0x333333u);
    EXPECT_EQ(back->order, 3);
}

// A control that paints itself in one colour.
class ControlBox : public OControl {
public:
    explicit ControlBox(std::uint32_t rgb) : rgb_(rgb) {}
    void Draw(ORECT* clip) override {
        OGraph::Draw(clip);
        if (window) enginetest::FillClip(window, *clip, rgb_);
    }

private:
    std::uint32_t rgb_;
};

TEST_F(Scene, ControlsLieOverPlainObjectsOfTheSameDepth) {
    auto* control = new ControlBox(0x555555);
    window->AddObject(control);
    control->relX = control->absX = 0, control->relY = control->absY = 0, control->relZ = control->absZ = 0;
    control->w = control->h = 20;
    auto* plain = new Box(0, 0, 20, 20, 0xAAAAAA);  // added after the control
    window->AddObject(plain);
    control->OGraph::PostRegion(control, OGraph::kShow, nullptr);
    window->Redraw();
    EXPECT_EQ(control->order, 10001);
    EXPECT_EQ(plain->order, 1);
    EXPECT_EQ(BufferPixel(window, 5, 5), 0x555555u);
}

TEST_F(Scene, PresentedRectanglesAreRoundedHalvesTowardZero) {
    window->AddDirtyRect({0, 0, 10.5f, 5});
    window->AddDirtyRect({0, 10, 10.6f, 15});
    window->Redraw();
    const auto log = Presented();
    EXPECT_TRUE(Has(log, 0, 0, 10, 5));
    EXPECT_TRUE(Has(log, 0, 10, 11, 5));
}

TEST_F(Scene, RemovingObjectsRenumbersAndRepaintsWhereTheyWere) {
    Box* boxes[3];
    for (int i = 0; i < 3; ++i) {
        boxes[i] = new Box(10.0f * i, 100, 10, 10, 0x123456);
        window->AddObject(boxes[i]);
    }
    window->Redraw();
    Presented();
    OGraph::Destroy(boxes[1]);
    EXPECT_FALSE(OGraph::IsAlive(boxes[1]));
    EXPECT_EQ(boxes[2]->order, 2);
    ASSERT_EQ(window->objects.size(), 2u);
    window->Redraw();
    const auto log = Presented();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Has(log, 10, 100, 10, 10));
    EXPECT_EQ(BufferPixel(window, 15, 105), 0xFFFFFFu);

    // A plain object taken out of the scene is detached but lives on.
    window->RemoveObject(boxes[2]);
    EXPECT_EQ(boxes[2]->window, nullptr);
    EXPECT_TRUE(OGraph::IsAlive(boxes[2]));
    OGraph::Destroy(boxes[2]);
}

TEST_F(Scene, AnObjectMovedAndTakenOutBeforeTheRedrawLeavesNoTrace) {
    // Taken out with a hide at the old place and a show at the new one still pending: both places
    // are repainted and the detached object is drawn at neither, now or later.
    auto* box = new Box(10, 10, 20, 20, 0x00FF00);
    window->AddObject(box);
    window->Redraw();
    box->SetPosition(100, 100, 0);
    window->RemoveObject(box);
    EXPECT_TRUE(window->pending.empty());
    Presented();
    window->Redraw();
    const auto log = Presented();
    EXPECT_TRUE(Has(log, 10, 10, 20, 20));
    EXPECT_TRUE(Has(log, 100, 100, 20, 20));
    EXPECT_TRUE(window->display.empty());
    EXPECT_EQ(BufferPixel(window, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(BufferPixel(window, 105, 105), 0xFFFFFFu);
    OGraph::Destroy(box);
}

TEST_F(Scene, NoticesWithOtherKindsOrEmptyRectanglesAreDropped) {
    auto* box = new Box(0, 0, 10, 10, 0);
    window->AddObject(box);
    window->pending.clear();
    window->RecordRegion(box, box, 2, {0, 0, 5, 5});
    window->RecordRegion(box, box, 0, {5, 5, 5, 9});
    EXPECT_TRUE(window->pending.empty());
    window->RecordRegion(nullptr, box, 1, {0, 0, 5, 5});
    ASSERT_EQ(window->pending.size(), 1u);
    EXPECT_EQ(window->pending[0].order, 0);
}

TEST_F(Scene, BrokenCoordinatesNeverReachOutsideTheBuffer) {
    // Positions from a damaged file: not a number, or out of all proportion.
    auto* lost = new Box(std::nanf(""), 5, 10, 10, 0x0000FF);
    auto* huge = new Box(-1e30f, -1e30f, 3e30f, 3e30f, 0x00FF00);
    window->AddObject(lost);
    window->AddObject(huge);
    window->AddDirtyRect({-INFINITY, 0, INFINITY, 10});
    window->Redraw();
    for (const auto& p : Presented()) {
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.w, window->BufferWidth());
        EXPECT_LE(p.y + p.h, window->BufferHeight());
    }
    EXPECT_EQ(BufferPixel(window, 5, 5), 0x00FF00u);
}

TEST_F(Scene, AClosingWindowRedrawsNothing) {
    auto* box = new Box(0, 0, 10, 10, 0xFF);
    window->AddObject(box);
    window->status |= OWindow::kClosing;
    window->Redraw();
    EXPECT_TRUE(Presented().empty());
    EXPECT_EQ(box->draws, 0);
    window->status &= ~OWindow::kClosing;
}

TEST_F(Scene, TickMovesObjectsAndRedrawsTheirNewPlace) {
    auto* box = new Box(0, 0, 10, 10, 0xFF00FF);
    box->SetVelocity(0, 5, 0);
    window->AddObject(box);
    window->Tick(1000);
    EXPECT_EQ(box->absY, 5);
    EXPECT_EQ(BufferPixel(window, 5, 14), 0xFF00FFu);
    EXPECT_EQ(BufferPixel(window, 5, 2), 0xFFFFFFu);
}

TEST_F(Scene, DestroyReleasesTheSceneButKeepsKeptObjectsWithoutTheirWindow) {
    auto* gone = new Box(0, 0, 10, 10, 0);
    auto* kept = new Box(0, 0, 10, 10, 0);
    kept->SetKeep(true);
    window->AddObject(gone);
    window->AddObject(kept);
    window->Dispose();
    EXPECT_FALSE(OGraph::IsAlive(gone));
    ASSERT_TRUE(OGraph::IsAlive(kept));
    EXPECT_EQ(kept->window, nullptr);  // no link to the disposed window is left
    kept->SetKeep(false);
    OGraph::Destroy(kept);
    EXPECT_FALSE(OGraph::IsAlive(kept));
}

}  // namespace
