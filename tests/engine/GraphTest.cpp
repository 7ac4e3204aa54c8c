// Drawable object base: notices, alignment, velocity ticks, pixel rounding, release with keep flag and
// clones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineTest.h"

using enginetest::Box;
using enginetest::EngineTest;

namespace {

// Halves go toward zero on both sides, so 2.5 gives 2 and -2.5 gives -2, while 2.6 and -2.6 go
// outward to 3 and -3. NaN must give 0 and huge or infinite values must stop at plus or minus
// 2^30, because C++ leaves a plain float-to-int conversion undefined for them.
TEST(PixelRound, NearestWithHalvesTowardZero) {
    const std::pair<float, int> cases[] = {{2.5f, 2},
                                           {2.6f, 3},
                                           {-2.5f, -2},
                                           {-2.6f, -3},
                                           {2.4f, 2},
                                           {0.5f, 0},
                                           {-0.5f, 0},
                                           {10.5f, 10},
                                           {10.6f, 11},
                                           {7.0f, 7},
                                           {std::nanf(""), 0},
                                           {1e20f, 1 << 30},
                                           {-INFINITY, -(1 << 30)}};
    for (auto [value, expected] : cases) EXPECT_EQ(gw::canvas::PixelRound(value), expected) << value;
}

// A container that keeps a child list, as clips and groups do.
class Holder : public OGraph {
public:
    void AddChild(OGraph* child) override {
        children.push_back(child);
        child->SetParent(this);
    }
    // The counter rises before the lookup, so it counts calls, including those for a child that
    // isn't listed. A child is told to forget its parent only while it is alive and not already
    // being destroyed.
    void RemoveChild(OGraph* child) override {
        ++removals;
        auto it = std::find(children.begin(), children.end(), child);
        if (it == children.end()) return;
        children.erase(it);
        if (IsAlive(child) && !child->IsDestroying()) child->SetParent(nullptr);
    }
    void Clear() override {
        // The list is moved out before anything is destroyed, so a RemoveChild call arriving
        // during the loop finds no entry and can't invalidate the iteration. IsAlive is asked for
        // each child because destroying one may release another, as a last clone does with its
        // master.
        auto own = std::move(children);
        children.clear();
        for (OGraph* c : own)
            if (IsAlive(c)) Destroy(c);
    }
    std::vector<OGraph*> children;
    int removals = 0;
};

TEST_F(EngineTest, AttachingPostsOneShowForAVisibleObjectOnly) {
    OWindow* window = MakeWindow(100, 100);
    auto* shown = new OGraph;
    shown->relX = 3, shown->relY = 4, shown->w = 10, shown->h = 5;
    auto* hidden = new OGraph;
    hidden->w = hidden->h = 10;
    hidden->visible = false;
    window->AddObject(shown);
    window->AddObject(hidden);
    ASSERT_EQ(window->pending.size(), 1u);
    const OGraphNotify& n = window->pending[0];
    EXPECT_EQ(n.source, shown);
    EXPECT_EQ(n.top, shown);
    EXPECT_EQ(n.kind, OGraph::kShow);
    // Position plus size gives the far edges: 3 + 10 = 13 and 4 + 5 = 9.
    EXPECT_EQ(n.rect, (ORECT{3, 4, 13, 9}));
    EXPECT_EQ(n.order, 1);
}

TEST_F(EngineTest, NoticesAreClampedToTheObjectAndClimbThroughParents) {
    OWindow* window = MakeWindow(100, 100);
    auto* parent = new Holder;
    parent->w = parent->h = 50;
    parent->relX = 10;
    window->AddObject(parent);
    // Drops the notice posted by attaching the parent, so that whatever is pending below comes
    // from the child.
    window->pending.clear();

    auto* child = new OGraph;
    child->relX = 5, child->w = 10, child->h = 10;
    parent->AddChild(child);
    EXPECT_EQ(child->absX, 15);
    // The child covers 15 to 25 across and 0 to 10 down in window coordinates, so this rectangle
    // lies wholly outside it.
    ORECT apart{100, 100, 120, 120};
    child->PostRegion(child, OGraph::kShow, &apart);
    EXPECT_TRUE(window->pending.empty()) << "a rectangle that misses the object posts nothing";

    // Starts left of the child and ends inside it; cutting it to the child's 15..25 by 0..10
    // leaves 15,0 to 18,4.
    ORECT part{0, 0, 18, 4};
    child->PostRegion(child, OGraph::kHide, &part);
    ASSERT_EQ(window->pending.size(), 1u);
    EXPECT_EQ(window->pending[0].top, parent);
    EXPECT_EQ(window->pending[0].source, child);
    EXPECT_EQ(window->pending[0].rect, (ORECT{15, 0, 18, 4}));
}

TEST(OGraphAlign, PlacesAChildInsideItsParent) {
    struct Case {
        std::uint8_t flags;
        float w, h;
        float x, y;
    };
    // In the 100 x 40 parent, 1 puts the child at the left, 2 at the right (100 - 60 = 40) and
    // both bits centre it at 20. Bit 8 puts it at the bottom (40 - 20 = 20), and 12 centres it at
    // 10. An axis without flags keeps its starting value, 1 or 7, and a child of zero width isn't
    // moved on either axis.
    const Case cases[] = {{15, 60, 20, 20, 10}, {3, 60, 20, 20, 7}, {12, 60, 20, 1, 10}, {1, 60, 20, 0, 7},
                          {2, 60, 20, 40, 7},   {8, 60, 20, 1, 20}, {15, 0, 20, 1, 7}};
    for (const Case& c : cases) {
        auto* parent = new Holder;
        parent->w = 100, parent->h = 40;
        auto* child = new OGraph;
        child->relX = 1, child->relY = 7;
        child->w = c.w, child->h = c.h;
        child->alignFlags = c.flags;
        parent->AddChild(child);  // SetParent aligns
        EXPECT_EQ(child->relX, c.x) << int(c.flags);
        EXPECT_EQ(child->relY, c.y) << int(c.flags);
        OGraph::Destroy(parent);
        EXPECT_FALSE(OGraph::IsAlive(child));
    }
}

TEST(OGraphTick, VelocityMovesPerTickButNotSidewaysOnTheFirst) {
    struct Case {
        float vx, vy;
        float afterFirstX, afterFirstY, afterSecondX;
    };
    // Only a purely horizontal velocity skips the first tick; with a vertical part, x moves at
    // once, reaching 0.5 and then 1.0. The step is per tick and not scaled by the 100 between tick
    // times. A speed of 1e-7 counts as standing still.
    const Case cases[] = {
        {0.5f, 0, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f, 0}, {1e-7f, 0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        OGraph g;
        g.SetVelocity(c.vx, c.vy, 0);
        g.Tick(100);
        EXPECT_FLOAT_EQ(g.absX, c.afterFirstX) << c.vx << "," << c.vy;
        EXPECT_FLOAT_EQ(g.absY, c.afterFirstY);
        EXPECT_EQ(g.lastTick, 100u);
        g.Tick(200);
        EXPECT_FLOAT_EQ(g.absX, c.afterSecondX);
    }
}

TEST(OGraphRelease, KeepFlagAndClonesHoldObjectsAlive) {
    // Compared again at the end, so an object left alive by any step of this test shows up there.
    const std::size_t before = OGraph::LiveCount();
    auto* kept = new OGraph;
    kept->SetKeep(true);
    OGraph::Destroy(kept);
    EXPECT_TRUE(OGraph::IsAlive(kept));
    kept->SetKeep(false);
    OGraph::Destroy(kept);
    EXPECT_FALSE(OGraph::IsAlive(kept));
    EXPECT_FALSE(OGraph::IsAlive(nullptr));

    auto* master = new OGraph;
    master->relX = 4, master->w = 7, master->h = 8, master->keyColour = 0x123, master->transparency = 9;
    master->alignFlags = 0;
    auto* first = new OGraph;
    ASSERT_TRUE(first->InitClone(master));
    auto* second = new OGraph;
    ASSERT_TRUE(second->InitClone(first));  // a clone of a clone shares the same master
    EXPECT_EQ(second->master, master);
    EXPECT_EQ(master->cloneCount, 2);
    EXPECT_EQ(second->relX, 4);
    EXPECT_EQ(second->w, 7);
    EXPECT_EQ(second->keyColour, 0x123u);
    EXPECT_EQ(second->transparency, 9u);
    EXPECT_FALSE(master->InitClone(second)) << "an object with clones cannot become a clone";
    // A refused call leaves the object's existing link alone: first still counts as a clone of
    // master when it is destroyed below.
    EXPECT_FALSE(first->InitClone(nullptr));

    // With two clones left, this doesn't release the master; it goes later, when the count falls
    // from 2 through 1 to 0, without another Destroy call.
    OGraph::Destroy(master);
    EXPECT_TRUE(OGraph::IsAlive(master));
    OGraph::Destroy(first);
    EXPECT_TRUE(OGraph::IsAlive(master));
    EXPECT_EQ(master->cloneCount, 1);
    OGraph::Destroy(second);  // the last clone takes its master with it
    EXPECT_FALSE(OGraph::IsAlive(master));
    EXPECT_EQ(OGraph::LiveCount(), before);
}

TEST(OGraphRelease, AKeptMasterSurvivesItsLastClone) {
    auto* master = new OGraph;
    master->SetKeep(true);
    auto* clone = new OGraph;
    ASSERT_TRUE(clone->InitClone(master));
    OGraph::Destroy(clone);
    EXPECT_TRUE(OGraph::IsAlive(master));
    // The count still drops to 0, but the keep flag holds the master, so the test must clear the
    // flag and destroy it itself.
    EXPECT_EQ(master->cloneCount, 0);
    master->SetKeep(false);
    OGraph::Destroy(master);
    EXPECT_FALSE(OGraph::IsAlive(master));
}

TEST(OGraphRelease, ContainersReleaseChildrenAndChildrenLeaveTheirParent) {
    auto* parent = new Holder;
    auto* a = new OGraph;
    auto* kept = new OGraph;
    kept->SetKeep(true);
    parent->AddChild(a);
    parent->AddChild(kept);

    auto* b = new OGraph;
    parent->AddChild(b);
    OGraph::Destroy(b);  // asks its live parent to drop it, once
    EXPECT_EQ(parent->children.size(), 2u);
    // Read while the parent is still alive, since the counter is stored in it.
    EXPECT_EQ(parent->removals, 1);

    OGraph::Destroy(parent);
    EXPECT_FALSE(OGraph::IsAlive(a));
    ASSERT_TRUE(OGraph::IsAlive(kept));
    EXPECT_EQ(kept->parent, nullptr);  // it forgot the parent that was released around it
    EXPECT_FALSE(kept->visible);
    kept->SetKeep(false);
    OGraph::Destroy(kept);
}

TEST_F(EngineTest, KeptObjectStaysAttachedWhileItsWindowRuns) {
    OWindow* window = MakeWindow(100, 100);
    auto* box = new Box(0, 0, 10, 10, 0);
    box->SetKeep(true);
    window->AddObject(box);
    OGraph::Destroy(box);
    EXPECT_TRUE(OGraph::IsAlive(box));
    EXPECT_EQ(box->window, window);
    EXPECT_EQ(window->objects.size(), 1u);
    // Lets the box be released when the fixture disposes of the window after the test.
    box->SetKeep(false);
}

}  // namespace
