// OGroup: children shown, hidden, moved and ticked together, paced by the group's frame rate.
#include "GraphTest.h"
#include "graph/Ogroup.h"
#include "graph/Otext.h"

using graphtest::GraphTest;

namespace {

// A blank bitmap that counts its ticks.
class Counter : public OBitmap {
public:
    // The position is an offset from the group once the child is added. At 10 wide, children
    // spaced 20 apart do not overlap.
    explicit Counter(float x = 0) {
        MakeBlank(10, 10);
        SetPosition(x, 0, 0);
    }
    // Counts the call before passing it on, so the count shows what the group forwarded while the
    // bitmap still behaves as usual.
    void Tick(std::uint32_t time) override {
        ++ticks;
        OBitmap::Tick(time);
    }
    int ticks = 0;
};

// Appends the children in the order the group receives them, at x 0, 20, 40 and so on, so
// children[i] matches the group's frames[i]. With the default rate of 0 the group forwards no
// ticks.
OGroup* GroupOf(std::vector<Counter*>& children, int n, int rate = 0) {
    auto* group = new OGroup;
    for (int i = 0; i < n; ++i) {
        children.push_back(new Counter(20.0f * i));
        group->AddChild(children.back());
    }
    group->frameRate = rate;
    return group;
}

}  // namespace

TEST_F(GraphTest, GroupShowsAndHidesItsVisibleChildrenTogether) {
    std::vector<Counter*> children;
    OGroup* group = GroupOf(children, 4);
    children[2]->SetVisible(false);
    EXPECT_TRUE(children[1]->visible);  // unlike a clip, a group leaves its children's visibility alone
    window->AddObject(group);
    // Four children less the hidden one; the group itself sends no show of its own.
    EXPECT_EQ(window->Count(OGraph::kShow), 3);
    window->notices.clear();
    group->SetVisible(false);
    EXPECT_EQ(window->Count(OGraph::kHide), 3);
    EXPECT_EQ(window->Count(OGraph::kShow), 0);
    window->notices.clear();
    group->SetVisible(true);
    EXPECT_EQ(window->Count(OGraph::kShow), 3);
    EXPECT_FALSE(children[2]->visible);

    // A hidden child added to a visible group stays hidden.
    auto* late = new Counter(100);
    late->SetVisible(false);
    group->AddChild(late);
    EXPECT_FALSE(late->visible);
    EXPECT_EQ(late->window, window);
    // A hidden child still counts towards the extent: 100 + 10.
    EXPECT_EQ(group->w, 110);
}

TEST_F(GraphTest, GroupMovesItsChildrenAlong) {
    std::vector<Counter*> children;
    OGroup* group = GroupOf(children, 2);
    window->AddObject(group);
    window->Redraw();
    group->SetPosition(100, 50, 0);
    EXPECT_EQ(children[0]->absX, 100);
    // The absolute position is the group's plus the child's offset, 100 + 20. The offset itself
    // must stay 20, or the next move would add the shift twice.
    EXPECT_EQ(children[1]->absX, 120);
    EXPECT_EQ(children[1]->absY, 50);
    EXPECT_EQ(children[1]->relX, 20);
}

TEST_F(GraphTest, GroupPacesTheTicksOfItsChildren) {
    struct Case {
        int rate;
        std::vector<std::uint32_t> times;
        int childTicks;
    };
    // The interval is 1000 / rate ms. At rate 40 that is 25 ms, so 1000, 1025 and 1050 are due and
    // 1060 comes too early.
    const Case cases[] = {
        {0, {1000, 2000, 3000}, 0},
        {4, {1000, 1100, 1250, 1300, 1500}, 3},  // due at 1000 (never primed), 1250, 1500
        {40, {1000, 1025, 1050, 1060}, 3},
    };
    for (const Case& c : cases) {
        std::vector<Counter*> children;
        OGroup* group = GroupOf(children, 2, c.rate);
        for (std::uint32_t t : c.times) group->Tick(t);
        EXPECT_EQ(children[0]->ticks, c.childTicks) << "rate " << c.rate;
        EXPECT_EQ(children[1]->ticks, c.childTicks) << "rate " << c.rate;
        OGraph::Destroy(group);
    }
}

TEST_F(GraphTest, GroupWithoutChildrenIgnoresTicks) {
    auto* group = new OGroup;
    group->SetVelocity(0, 2, 0);
    group->Tick(1000);
    group->Tick(2000);
    // Two ticks at velocity 2 would have made 4, so an empty group does not even move itself.
    EXPECT_EQ(group->absY, 0);
    std::vector<Counter*> children;
    // The rate is 0 here, so the child gets no tick; it reaches 2 because the moving group carries
    // it.
    OGroup* full = GroupOf(children, 1);
    full->SetVelocity(0, 2, 0);
    full->Tick(1000);
    EXPECT_EQ(full->absY, 2);
    EXPECT_EQ(children[0]->absY, 2);
    OGraph::Destroy(group);
    OGraph::Destroy(full);
}

TEST_F(GraphTest, GroupCloneClonesEveryChild) {
    std::vector<Counter*> children;
    OGroup* group = GroupOf(children, 3, 4);
    children[1]->SetVisible(false);
    auto* clone = dynamic_cast<OGroup*>(group->Clone());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->frameCount, 3);
    EXPECT_EQ(clone->frameRate, 4);
    // Each child's own visibility is carried over, so the child hidden in the master is hidden in
    // the clone too.
    EXPECT_FALSE(clone->frames[1]->visible);
    EXPECT_EQ(dynamic_cast<OBitmap*>(clone->frames[2])->pixels, children[2]->pixels);
    // The master goes with its last clone.
    OGraph::Destroy(clone);
    EXPECT_FALSE(OGraph::IsAlive(group));
}
