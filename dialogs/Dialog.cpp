// The dialogs' hover sound and the shared build of the two yes/no confirmations.
#include "dialogs/Dialog.h"

#include "controls/Ocontrol.h"
#include "game/Game.h"
#include "graph/Oclip.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

void PlayHoverSound(OWindow* dialog) {
    OGameWindow* game = GameWindowOf(dialog);
    const gw::game::GameState* state = game ? game->State() : nullptr;
    if (state && state->soundOn) gw::platform::PlayWave(kDialogHoverSound);
}

namespace {

OButton* MakeAnswerButton(const char* caption) {
    auto* button = new OButton;
    // Empty face names: every face comes from the default button clip.
    button->MakeButton(caption, "", "", "", true, OButton::kDefaultClip);
    return button;
}

}  // namespace

void BuildConfirmation(OWindow& dialog, const OConfirmationLook& look, OButton*& yes, OButton*& no) {
    const float w = dialog.width;
    const float h = dialog.height;
    yes = MakeAnswerButton("Yes");
    no = MakeAnswerButton("No");
    yes->SetPosition(w * 0.5f - yes->w - 30, h - yes->h, 0);
    no->SetPosition(w * 0.5f + 30, h - no->h, 0);

    if (OText* yesCaption = yes->Caption()) {
        yesCaption->style.height = 24;
        yesCaption->style.weight = 400;
        yesCaption->style.italic = 1;
        yesCaption->style.colour = 0xFFFFFF;
        if (OText* noCaption = no->Caption()) noCaption->style = yesCaption->style;
    }
    dialog.AddObject(yes);
    dialog.AddObject(no);

    auto* picture = new OClip;
    if (picture->LoadFile(look.picture)) {
        picture->SetPosition((w - picture->w) * 0.5f, 5, 0);
        dialog.AddObject(picture);
    } else {
        OGraph::Destroy(picture);
        OTextFlow flow;
        InitTextFlow(flow, &dialog);
        flow.penY = look.questionTop;
        flow.alignment = kFlowCentre;
        flow.style.height = 36;
        flow.style.colour = look.questionColour;
        FlowText(flow, look.question);
    }
    dialog.frameRate = 12;
}
