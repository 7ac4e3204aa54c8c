// OControl: the events that pointer, button and key sequences emit, sounds, Tab, hiding and release.
#include <string>
#include <vector>

#include "ControlTest.h"

namespace hl = gw::headless;
using controltest::ControlTest;

namespace {

enum class Act { MoveIn, MoveOut, Down, Up, RightDown, RightUp, EnterDown, EnterUp };

// One input script with the event codes expected from all its steps together, in order. The
// control is rebuilt for each case with `focusable` as given.
struct SequenceCase {
    const char* name;
    bool focusable;
    std::vector<Act> steps;
    std::vector<std::uint16_t> events;
};

// The outside point also misses the controls that the tests below place at y 120 and 190, and
// still lies within the 400 x 300 client area.
class ControlEvents : public ControlTest {
protected:
    // The control covers (50, 50) .. (150, 90).
    static constexpr int kInX = 60, kInY = 60, kOutX = 300, kOutY = 250;

    // Performs one step and delivers its messages before returning, so each step acts on the state
    // the previous one left. Presses and releases happen wherever the last move put the cursor.
    void Run(Act act) {
        switch (act) {
            case Act::MoveIn:
                Move(kInX, kInY);
                break;
            case Act::MoveOut:
                Move(kOutX, kOutY);
                break;
            case Act::Down:
                Press(1);
                break;
            case Act::Up:
                Release(1);
                break;
            case Act::RightDown:
                Press(2);
                break;
            case Act::RightUp:
                Release(2);
                break;
            case Act::EnterDown:
                hl::KeyDown(window->systemWindow, 13);
                break;
            case Act::EnterUp:
                hl::KeyUp(window->systemWindow, 13);
                break;
        }
        // Move, Press and Release have already dispatched their input; the Enter steps only queue
        // theirs and depend on this call.
        hl::DispatchPending();
    }
};

TEST_F(ControlEvents, SequencesEmitTheEventsOfEachStateChangeInOrder) {
    using A = Act;
    // Entering gives 16 and 1, with 4 in between for a focusable control. The code 1024 marks a
    // completed click: it follows 128 when the button comes up inside, even after a drag out and
    // back, and 512 when Enter comes up on the focused control. A release outside gives 128
    // without it. Enter without focus and the right button add nothing.
    const SequenceCase cases[] = {
        {"press inside, release outside, move on",
         false,
         {A::MoveIn, A::Down, A::MoveOut, A::Up, A::MoveOut},
         {16, 1, 64, 2, 128, 32}},
        {"click inside", false, {A::MoveIn, A::Down, A::Up}, {16, 1, 64, 128, 1024}},
        {"focusable control entered", true, {A::MoveIn}, {16, 4, 1}},
        {"leaving unpressed", false, {A::MoveIn, A::MoveOut}, {16, 1, 2, 32}},
        {"leaving keeps the focus", true, {A::MoveIn, A::MoveOut}, {16, 4, 1, 2, 32}},
        {"dragged out and back in, released: still a click",
         false,
         {A::MoveIn, A::Down, A::MoveOut, A::MoveIn, A::Up},
         {16, 1, 64, 2, 1, 128, 1024}},
        {"Enter on the focused control",
         true,
         {A::MoveIn, A::EnterDown, A::EnterUp},
         {16, 4, 1, 256, 512, 1024}},
        {"Enter without focus", false, {A::MoveIn, A::EnterDown, A::EnterUp}, {16, 1}},
        {"right button", false, {A::MoveIn, A::RightDown, A::RightUp}, {16, 1}},
        {"button pressed away from every control", false, {A::MoveOut, A::Down, A::Up}, {}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the pointer at (60, 60), where the next control appears.
        // Starting outside makes the first MoveIn a real entry.
        hl::SetCursor(window->systemWindow, kOutX, kOutY);
        OControl* control = AddControl(50, 50, 100, 40, c.focusable);
        window->log.clear();
        for (Act act : c.steps) Run(act);
        EXPECT_EQ(window->Codes(), c.events);
        for (const controltest::Event& e : window->log) EXPECT_EQ(e.source, control);
        // The next case puts its control on the same spot, so this one must be gone by then.
        OGraph::Destroy(control);
    }
}

// The two entries play the hover sound twice. The first release falls outside and is silent; the
// second one, inside, and the Enter stroke each play the click sound, which gives hover, hover,
// click, click.
TEST_F(ControlEvents, SoundsPlayOnEnteringAndOnTheClickOnly) {
    OControl* control = AddControl(50, 50, 100, 40, true);
    control->SetSounds("WAV\\hover.wav", "WAV\\click.wav");
    for (Act act : {Act::MoveIn, Act::Down, Act::MoveOut, Act::Up, Act::MoveIn, Act::Down, Act::Up,
                    Act::EnterDown, Act::EnterUp})
        Run(act);
    EXPECT_EQ(hl::WavesPlayed(), (std::vector<std::string>{"WAV\\hover.wav", "WAV\\hover.wav",
                                                           "WAV\\click.wav", "WAV\\click.wav"}));

    // A clone keeps the sounds (releasing the clone releases its master, the control, as well).
    auto* copy = static_cast<OControl*>(control->Clone());
    EXPECT_EQ(copy->hoverSound, control->hoverSound);
    EXPECT_EQ(copy->clickSound, control->clickSound);
    EXPECT_TRUE(copy->focusable);
    // `control` is released along with the copy and must not be used again until it is reassigned
    // below.
    OGraph::Destroy(copy);

    // A control without sounds plays none.
    control = AddControl(50, 50, 100, 40, true);
    control->SetSounds(nullptr, nullptr);
    // The record still holds the four sounds from above. The steps that follow begin with MoveOut
    // because the pointer already rests where the new control was added.
    hl::ClearRecords();
    for (Act act : {Act::MoveOut, Act::MoveIn, Act::Down, Act::Up}) Run(act);
    EXPECT_TRUE(hl::WavesPlayed().empty());
}

// Tab skips B, which can't take the focus, and doesn't wrap around: after C, the last control,
// nobody holds it. The pointer rests on A throughout without drawing the focus back.
TEST_F(ControlEvents, TabMovesTheFocusToTheNextFocusableControlAndThenToNone) {
    OControl* a = AddControl(50, 50, 100, 40, true);
    OControl* b = AddControl(50, 120, 100, 40, false);
    OControl* c = AddControl(50, 190, 100, 40, true);
    Run(Act::MoveIn);  // hovering A focuses it
    ASSERT_EQ(window->focus, a);
    window->log.clear();

    hl::KeyDown(window->systemWindow, 9);
    hl::DispatchPending();
    EXPECT_EQ(window->focus, c);
    // The old holder reports its loss before the new one reports its gain.
    EXPECT_EQ(window->log, (std::vector<controltest::Event>{{a, 8}, {c, 4}}));
    EXPECT_EQ(b->state & OControl::kFocused, 0u);

    hl::KeyDown(window->systemWindow, 9);
    hl::DispatchPending();
    EXPECT_EQ(window->focus, nullptr);
    EXPECT_EQ(c->state & OControl::kFocused, 0u);
}

// B holds neither focus nor capture, yet hiding it strips A of both. A then reports 2, 32 and 8
// and ends with no state flag set, although the pointer hasn't moved.
TEST_F(ControlEvents, HidingAVisibleControlTakesCaptureAndFocusFromWhoeverHoldsThem) {
    OControl* a = AddControl(50, 50, 100, 40, true);
    OControl* b = AddControl(50, 120, 100, 40, false);
    Run(Act::MoveIn);
    ASSERT_EQ(window->focus, a);
    ASSERT_EQ(window->capture, a);
    window->log.clear();

    b->SetVisible(false);
    EXPECT_EQ(window->focus, nullptr);
    EXPECT_EQ(window->capture, nullptr);
    EXPECT_EQ(window->Codes(), (std::vector<std::uint16_t>{2, 32, 8}));
    EXPECT_EQ(a->state, 0u);

    // Hiding a control that is already hidden, or one that is not attached, changes nothing.
    Run(Act::MoveIn);
    // Repeating the move to the same point gave A the focus back, since its state had been
    // cleared. The log is emptied so that only the hiding calls that follow can fill it.
    window->log.clear();
    b->SetVisible(false);
    auto* loose = new OControl;
    loose->SetVisible(false);
    OGraph::Destroy(loose);
    EXPECT_EQ(window->focus, a);
    EXPECT_TRUE(window->log.empty());
}

// Unlike hiding, moving must leave focus, capture and log untouched. The control ends at x 52 + 3
// = 55 and still covers the pointer at (60, 60).
TEST_F(ControlEvents, MovingAFocusedControlKeepsItsFocusAndCapture) {
    OControl* a = AddControl(50, 50, 100, 40, true);
    Run(Act::MoveIn);
    window->log.clear();
    a->SetPosition(52, 55, 0);
    a->MoveBy(3, 0, 0);
    EXPECT_EQ(window->focus, a);
    EXPECT_EQ(window->capture, a);
    EXPECT_TRUE(window->log.empty());
    EXPECT_FLOAT_EQ(a->absX, 55);
}

// Hit coordinates are relative to the control, not the window: it stands at (50, 50), yet (0, 0)
// hits. The far edges are exclusive, so 99 and 39 are the last hits for a size of 100 x 40.
TEST_F(ControlEvents, HitTestCoversTheSizeOfAVisibleControlOnly) {
    OControl* a = AddControl(50, 50, 100, 40, false);
    EXPECT_TRUE(a->HitTest(0, 0));
    EXPECT_TRUE(a->HitTest(99, 39));
    EXPECT_FALSE(a->HitTest(100, 10));
    EXPECT_FALSE(a->HitTest(10, 40));
    EXPECT_FALSE(a->HitTest(-1, 10));
    a->SetVisible(false);
    EXPECT_FALSE(a->HitTest(10, 10));
}

// Destroying the check box releases its state controls too, including the hidden one that was
// given the focus directly. The window has to drop its focus pointer at that moment, or the Enter
// key sent afterwards would be delivered through it.
TEST_F(ControlEvents, ReleasingAHiddenChildControlThatHoldsTheFocusLeavesNoDanglingHolder) {
    auto* first = new OControl;
    first->SetSize(40, 20, 0);
    first->focusable = true;
    auto* second = new OControl;
    second->SetSize(40, 20, 0);
    second->focusable = true;
    auto* box = new OCheckbox;
    box->MakeCheckbox(first, second, true, nullptr);
    window->AddObject(box);
    window->SetFocusControl(second);  // the hidden state
    ASSERT_EQ(window->focus, second);
    OGraph::Destroy(box);
    EXPECT_EQ(window->focus, nullptr);
    hl::KeyDown(window->systemWindow, 13);  // must reach no freed control
    hl::DispatchPending();
}

}  // namespace
