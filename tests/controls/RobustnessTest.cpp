// Odd input sequences on a window full of controls: never a crash, and the holders and carets stay sound.
#include <random>
#include <string>
#include <vector>

#include "ControlTest.h"

namespace hl = gw::headless;
using controltest::ControlTest;

namespace {

// Drives 4000 random steps into five controls and checks the same invariants after each step:
// focus and capture point at live controls, the caret lies within its text, and each check box
// shows exactly one state. A failed ASSERT stops at once and prints the step number.
TEST_F(ControlTest, RandomInputKeepsHoldersAliveAndCaretsInsideTheirText) {
    auto* button = new OButton;
    button->MakeButtonFromStrip("Go", Strip(3).c_str(), 0, 1, 2, true, nullptr);
    button->SetPosition(10, 10, 0);
    window->AddObject(button);

    auto* plain = new OButton;
    plain->MakeButton("Back", "", "", "", false, OButton::kDefaultClip);
    plain->SetPosition(40, 30, 0);  // overlaps the first button
    window->AddObject(plain);

    std::vector<OCheckbox*> boxes;
    for (int i = 0; i < 3; ++i) {
        auto* box = new OCheckbox;
        box->MakeCheckbox("", "CLP\\def_cbox.clp", 0, i != 1);
        box->SetPosition(10.0f + 40.0f * i, 80, 0);
        window->AddObject(box);
        boxes.push_back(box);
    }
    // Selects one box from inside another box's command, so a state change also happens in the
    // middle of event handling.
    window->onCommand = [&](OControl* source, std::uint16_t code) {
        if (code == OControl::kEventCommand && source == boxes[2]) boxes[0]->Select(0);
    };

    auto* edit = new OEdit;
    edit->MakeEdit("name", "CLP\\edit.clp", 0, 1, 2, true, OEdit::kDefaultClip);
    edit->SetPosition(10, 130, 0);
    window->AddObject(edit);

    // The fixed seed repeats the same sequence on each run, since the standard defines the output
    // of mt19937. A step number from a failure can therefore be reached again.
    std::mt19937 random(20261218);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int keys[] = {1, 2, 4, 8, 9, 13, 35, 36, 37, 38, 39, 40, 46, 65, 112};
    const auto handle = window->systemWindow;
    for (int step = 0; step < 4000; ++step) {
        // Moves own two of the eight values, so they come twice as often as any other kind of
        // input.
        switch (pick(8)) {
            case 0:
            case 1:
                // x runs from -10 to 249 and y from -10 to 189, which includes points left of and
                // above the window.
                hl::MouseMove(handle, pick(260) - 10, pick(200) - 10);
                break;
            case 2:
                // The shift gives 1, 2 or 4. Presses and releases are drawn independently, so a
                // release may come without a press and several presses may follow one another.
                hl::ButtonDown(handle, 1 << pick(3), pick(250), pick(180));
                break;
            case 3:
                hl::ButtonUp(handle, 1 << pick(3), pick(250), pick(180));
                break;
            case 4:
                hl::KeyDown(handle, keys[pick(std::size(keys))]);
                break;
            case 5:
                hl::KeyUp(handle, keys[pick(std::size(keys))]);
                break;
            case 6:
                // All 256 byte values can occur, control characters included; the loop at the end
                // relies on the field having refused those.
                hl::Char(handle, static_cast<std::uint8_t>(pick(256)));
                break;
            case 7:
                // A quarter of these steps toggles visibility; the rest split evenly between
                // selecting a state and advancing the clock.
                if (pick(4) == 0) {
                    // The target may be the control that holds the focus or the capture at this
                    // moment, which is the case the holder checks below are after.
                    OControl* targets[] = {button, plain, boxes[pick(3)], edit};
                    OControl* target = targets[pick(4)];
                    target->SetVisible(!target->visible);
                } else if (pick(2) == 0) {
                    boxes[pick(3)]->Select(pick(4));
                } else {
                    // The time grows with the step number, so the clock never runs backwards
                    // between ticks.
                    window->Tick(static_cast<std::uint32_t>(step) * 20);
                }
                break;
        }
        hl::DispatchPending();

        // The order matters: the null test guards each use, and the focus is known to be alive
        // before the third check reads its focusable flag.
        ASSERT_TRUE(window->focus == nullptr || OGraph::IsAlive(window->focus)) << step;
        ASSERT_TRUE(window->capture == nullptr || OGraph::IsAlive(window->capture)) << step;
        ASSERT_TRUE(window->focus == nullptr || window->focus->focusable) << step;
        const OText* caption = edit->Caption();
        ASSERT_GE(edit->Caret(), 0) << step;
        ASSERT_LE(edit->Caret(), caption->Length()) << step;
        ASSERT_LE(caption->FirstVisible(), edit->Caret()) << step;
        // The offset from the caption's left edge is checked only when the caret is past the first
        // visible character.
        if (caption->FirstVisible() < edit->Caret()) {
            ASSERT_LT(edit->CaretClip()->relX - caption->relX, caption->w) << step;
        }
        // Both checks are needed: the count alone would accept the wrong frame, and the second
        // alone would accept two frames shown together. They apply to hidden boxes too.
        for (OCheckbox* box : boxes) {
            int shown = 0;
            for (OGraph* state : box->frames) shown += state->visible ? 1 : 0;
            ASSERT_EQ(shown, 1) << step;
            ASSERT_TRUE(box->frames[static_cast<std::size_t>(box->CurrentState())]->visible) << step;
        }
    }
    // The field took printable characters only.
    for (char ch : std::string(edit->GetText())) EXPECT_GE(static_cast<unsigned char>(ch), 32u);
}

// Runs 11 event codes against 3 kinds of control, 33 rounds in all. Each kind must send each code
// at least once during the input below, because every round expects the release to have happened.
TEST_F(ControlTest, AControlReleasedInAnswerToAnyOfItsEventsIsNotTouchedAgain) {
    // The window's Command releases the control on one event code; the rest of the input that caused
    // the event, and the input after it, must leave the released control alone (sanitizer builds check
    // every access) and the window without a dangling holder.
    const std::uint16_t codes[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    const char* kinds[] = {"button", "check box", "edit"};
    for (std::uint16_t code : codes) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(kinds[kind]) + ", released on event " + std::to_string(code));
            OControl* control = nullptr;
            if (kind == 0) {
                auto* button = new OButton;
                button->MakeButtonFromStrip("Go", Strip(3).c_str(), 0, 1, 2, true, nullptr);
                control = button;
            } else if (kind == 1) {
                auto* box = new OCheckbox;
                box->MakeCheckbox("", "CLP\\def_cbox.clp", 0, true);
                control = box;
            } else {
                auto* edit = new OEdit;
                edit->MakeEdit("abc", "CLP\\edit.clp", 0, 1, 2, true, OEdit::kDefaultClip);
                control = edit;
            }
            control->SetPosition(10, 10, 0);
            window->AddObject(control);
            // The flag limits the release to one; the same code can come again, and a second
            // Destroy would act on a dead pointer.
            bool released = false;
            window->onCommand = [&](OControl*, std::uint16_t event) {
                if (event == code && !released) {
                    released = true;
                    OGraph::Destroy(control);
                }
            };
            // Enter, click, Enter, Tab away, come back and type, press and drag out, release outside.
            Move(20, 20);
            Click();
            Key(13);
            Key(9);
            Move(21, 20);
            Type("x");
            Key(OEdit::kKeyBackspace);
            Press();
            Move(300, 290);
            Release();
            Move(299, 290);
            // The handler refers to locals of this round, so it has to go before they do.
            window->onCommand = nullptr;
            EXPECT_TRUE(released);
            EXPECT_FALSE(OGraph::IsAlive(control));
            EXPECT_TRUE(window->focus == nullptr || OGraph::IsAlive(window->focus));
            EXPECT_TRUE(window->capture == nullptr || OGraph::IsAlive(window->capture));
            // Reached with a live control only when the event never came; it is removed so that
            // the next round does not start with two controls in one place.
            if (OGraph::IsAlive(control)) OGraph::Destroy(control);
        }
    }
}

}  // namespace
