// The dialogs' hover sound, their caption buttons and the shared behaviour of the two yes/no confirmations.
#include "dialogs/Dialog.h"

#include "controls/Ocontrol.h"
#include "engine/FrameThread.h"
#include "rules/GameState.h"
#include "graph/Oclip.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

namespace gw::dialogs {

// Each confirmation is built once in Create and afterwards only reacts to events. Create holds the
// engine lock while BuildConfirmation fills the window and hands back the two button pointers,
// which Command later compares with an event's source. Destroy clears them before the base
// teardown. The sound flag is read at every hover, so a change takes effect at the next one.
void PlayHoverSound(gw::game::GameOperations* game) {
    const gw::rules::GameState* state = game ? game->State() : nullptr;
    if (state && state->soundOn) gw::platform::PlayWave(kDialogHoverSound);
}

OButton* MakeDialogButton(const char* caption, int captionHeight) {
    auto* button = new OButton;
    // Empty face names: every face comes from the default button clip.
    button->MakeButton(caption, "", "", "", true, OButton::kDefaultClip);
    if (OText* text = button->Caption()) {
        text->style.height = captionHeight;
        text->style.weight = 400;
        text->style.italic = 1;
        text->style.colour = 0xFFFFFF;
    }
    return button;
}

void AddButtonPair(OWindow& dialog, OButton* left, OButton* right, float gap) {
    // With a width of 400, a gap of 60 and a left button 80 wide, left starts at 90 and ends at
    // 170, and right starts at 230.
    left->SetPosition(dialog.width * 0.5f - left->w - gap * 0.5f, dialog.height - left->h, 0);
    right->SetPosition(dialog.width * 0.5f + gap * 0.5f, dialog.height - right->h, 0);
    dialog.AddObject(left);
    dialog.AddObject(right);
}

void BuildConfirmation(OWindow& dialog, const ConfirmationLook& look, OButton*& yes, OButton*& no) {
    const float w = dialog.width;
    yes = MakeDialogButton("Yes");
    no = MakeDialogButton("No");
    AddButtonPair(dialog, yes, no, 60);

    auto* picture = new OClip;
    if (picture->LoadFile(look.picture)) {
        picture->SetPosition((w - picture->w) * 0.5f, 5, 0);
        dialog.AddObject(picture);
    } else {
        // The clip never joined the scene, so it has to be released here.
        OGraph::Destroy(picture);
        gw::graph::TextFlow flow;
        InitTextFlow(flow, &dialog);
        flow.penY = look.questionTop;
        flow.alignment = gw::graph::kFlowCentre;
        flow.style.height = 36;
        flow.style.colour = look.questionColour;
        FlowText(flow, look.question);
    }
    dialog.frameRate = 12;
}

// The look is copied, but its strings are only pointers, so they must outlive the dialog.
Confirmation::Confirmation(OWindow* owner, const ConfirmationLook& look) : Dialog(owner), look_(look) {}

bool Confirmation::Create() {
    gw::canvas::EngineLock engine;
    BuildConfirmation(*this, look_, yesButton, noButton);
    return OWindow::Create();
}

bool Confirmation::Destroy() {
    yesButton = noButton = nullptr;
    return OWindow::Destroy();
}

void Confirmation::KeyDown(int code, int x, int y) {
    if (code == kKeyEscape) {
        PostClose();
        return;
    }
    OWindow::KeyDown(code, x, y);
}

void Confirmation::Command(gw::engine::WindowControl* source, std::uint16_t event) {
    // The null test matters because both button pointers are null before Create and after Destroy,
    // and a null source would then match them.
    const bool answer = source && (source == yesButton || source == noButton);
    if (!answer) return;
    if (event == OControl::kEventEntered) {
        PlayHoverSound(game);
    } else if (event == OControl::kEventCommand) {
        // Confirmed runs while the window still exists; the close is posted only afterwards.
        if (source == yesButton) Confirmed();
        PostClose();
    }
}

}  // namespace gw::dialogs
