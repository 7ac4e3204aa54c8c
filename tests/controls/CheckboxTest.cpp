// OCheckbox: state switching on clicks, what Command sees, focus hand-over, radio groups, the single-clip
// form.
#include <string>
#include <vector>

#include "ControlTest.h"

using controltest::ControlTest;
using controltest::FaceColours;
using controltest::FrameColour;

namespace {

class CheckboxTest : public ControlTest {
protected:
    // A two-state check box at (x, y) whose states are 30 x 30 buttons showing frames `first` and
    // `first` + 3 of a strip.
    OCheckbox* AddCheckbox(float x, float y, bool focusable) {
        const std::string strip = Strip(6, 30, 30);
        auto* a = new OButton;
        a->MakeButtonFromStrip("", strip.c_str(), 0, 1, 2, focusable, nullptr);
        auto* b = new OButton;
        b->MakeButtonFromStrip("", strip.c_str(), 3, 4, 5, focusable, nullptr);
        auto* box = new OCheckbox;
        box->MakeCheckbox(a, b, focusable, OCheckbox::kDefaultClip);
        box->SetPosition(x, y, 0);
        window->AddObject(box);
        return box;
    }
    OControl* State(OCheckbox* box, int i) {
        return dynamic_cast<OControl*>(box->frames[static_cast<std::size_t>(i)]);
    }
};

TEST_F(CheckboxTest, CommandSeesTheStateBeforeTheClickThenTheNextStateShows) {
    OCheckbox* box = AddCheckbox(50, 50, false);
    std::vector<int> stateAtClick;
    window->onCommand = [&](OControl* source, std::uint16_t code) {
        if (code == OControl::kEventCommand)
            stateAtClick.push_back(static_cast<OCheckbox*>(source)->CurrentState());
    };
    window->Redraw();
    EXPECT_EQ(Pixel(55, 55), FrameColour(0));

    Move(60, 60);
    Click();
    EXPECT_EQ(stateAtClick, std::vector<int>{0});
    EXPECT_EQ(box->CurrentState(), 1);
    EXPECT_FALSE(State(box, 0)->visible);
    EXPECT_TRUE(State(box, 1)->visible);
    // The first state loses hover and capture as it is hidden, and hands the capture to the second; a
    // change is reported once, even when it happens while the click is being delivered.
    EXPECT_EQ(window->Codes(), (std::vector<std::uint16_t>{16, 1, 64, 128, 1024, 2, 32, 16}));
    // Every event is reported with the check box as its source, never the state button.
    for (const controltest::Event& e : window->log) EXPECT_EQ(e.source, box);

    Move(61, 61);
    EXPECT_EQ(Pixel(55, 55), FrameColour(4)) << "the second state's hover face";
    Click();
    EXPECT_EQ(stateAtClick, (std::vector<int>{0, 1}));
    EXPECT_EQ(box->CurrentState(), 0);
}

TEST_F(CheckboxTest, TheFocusAndCaptureMoveOnToTheNewStateButton) {
    OCheckbox* box = AddCheckbox(50, 50, true);
    Move(60, 60);
    ASSERT_EQ(window->focus, State(box, 0));
    Click();
    EXPECT_EQ(window->focus, State(box, 1));
    EXPECT_EQ(window->capture, State(box, 1));
    EXPECT_NE(State(box, 1)->state & OControl::kFocused, 0u);
    EXPECT_EQ(State(box, 0)->state, 0u);

    // Tab from the state button moves on past the check box, which is the top-level control.
    OControl* next = AddControl(50, 150, 40, 20, true);
    Key(9);
    EXPECT_EQ(window->focus, next);
}

TEST_F(CheckboxTest, ARadioGroupKeepsExactlyOneBoxChecked) {
    // As the levels window does: on a click, the previously chosen box and the clicked one go back to
    // state 0, and the clicked box's own advance then checks it.
    std::vector<OCheckbox*> boxes = {AddCheckbox(20, 20, true), AddCheckbox(70, 20, true),
                                     AddCheckbox(120, 20, true)};
    OCheckbox* chosen = boxes[0];
    chosen->Select(1);
    window->onCommand = [&](OControl* source, std::uint16_t code) {
        if (code != OControl::kEventCommand) return;
        chosen->Select(0);
        chosen = static_cast<OCheckbox*>(source);
        chosen->Select(0);
    };
    const int clicks[] = {1, 2, 2, 0};  // clicking the checked box keeps it checked
    for (int target : clicks) {
        SCOPED_TRACE(target);
        Move(30 + 50 * target, 30);
        Click();
        Move(300, 250);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(boxes[static_cast<std::size_t>(i)]->CurrentState(), i == target ? 1 : 0);
    }
}

TEST_F(CheckboxTest, WithoutLiveStatesACheckBoxDoesNothing) {
    auto* dead = new OControl;
    OGraph::Destroy(dead);
    auto* live = new OControl;
    auto* box = new OCheckbox;
    box->MakeCheckbox(dead, live, true, nullptr);
    EXPECT_FALSE(OGraph::IsAlive(live)) << "a state that cannot be used is released";
    EXPECT_EQ(box->StateCount(), 0);
    window->AddObject(box);
    box->SetSize(40, 40, 0);
    EXPECT_FALSE(box->HitTest(5, 5));
    box->Select(1);
    EXPECT_EQ(box->CurrentState(), 0);
    EXPECT_STREQ(box->GetText(), "");
    Move(10, 10);
    Click();
    EXPECT_TRUE(window->log.empty());
}

TEST_F(CheckboxTest, TextGoesToEveryStateAndComesFromTheCurrentOne) {
    OCheckbox* box = AddCheckbox(50, 50, false);
    box->SetText("Level 3");
    EXPECT_STREQ(State(box, 1)->GetText(), "Level 3");
    box->Select(1);
    EXPECT_STREQ(box->GetText(), "Level 3");
    box->Select(7);  // past the last state: back to the first
    EXPECT_EQ(box->CurrentState(), 0);
}

TEST_F(CheckboxTest, TheSingleClipFormCutsTwoStatesOfThreeFacesEach) {
    struct Case {
        const char* name;
        std::string clip;
        int start;
        int firstColour;  // colour index of the first state's normal face
    };
    const Case cases[] = {
        {"own clip from frame 3", Strip(9, 30, 30, 50), 3, 53},
        {"frames after the six are left out", Strip(11, 30, 30, 50), 3, 53},
        {"missing clip: the default clip", "CLP\\missing.clp", 0, 30},
        {"too short a clip: the default clip", Strip(4, 30, 30, 50), 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = new OCheckbox;
        box->MakeCheckbox("Level 1", c.clip.c_str(), c.start, true);
        ASSERT_EQ(box->StateCount(), 2);
        auto* a = dynamic_cast<OButton*>(box->frames[0]);
        auto* b = dynamic_cast<OButton*>(box->frames[1]);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        const int f = c.firstColour;
        EXPECT_EQ(FaceColours(a->NormalClip()), std::vector<std::uint32_t>{FrameColour(f)});
        EXPECT_EQ(FaceColours(a->HoverClip()), std::vector<std::uint32_t>{FrameColour(f + 1)});
        EXPECT_EQ(FaceColours(a->PressedClip()), std::vector<std::uint32_t>{FrameColour(f + 2)});
        EXPECT_EQ(FaceColours(b->NormalClip()), std::vector<std::uint32_t>{FrameColour(f + 3)});
        EXPECT_EQ(FaceColours(b->PressedClip()), std::vector<std::uint32_t>{FrameColour(f + 5)});
        EXPECT_STREQ(a->GetText(), "Level 1");
        EXPECT_STREQ(b->GetText(), "Level 1");
        EXPECT_TRUE(a->visible);
        EXPECT_FALSE(b->visible);
        OGraph::Destroy(box);
    }
}

TEST_F(CheckboxTest, AClonedCheckBoxHasStatesOfItsOwn) {
    OCheckbox* box = AddCheckbox(50, 50, false);
    box->Select(1);
    auto* copy = dynamic_cast<OCheckbox*>(box->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->StateCount(), 2);
    EXPECT_EQ(copy->CurrentState(), 1);
    EXPECT_NE(copy->frames[0], box->frames[0]);
    copy->SetPosition(200, 50, 0);
    window->AddObject(copy);
    Move(210, 60);
    Click();
    EXPECT_EQ(copy->CurrentState(), 0);
    EXPECT_EQ(box->CurrentState(), 1);
}

}  // namespace
