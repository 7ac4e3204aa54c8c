// The quit confirmation: Yes saves progress and asks the game window to close; No only closes.
#include "dialogs/Wndexit.h"

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "engine/Oframe.h"
#include "game/Game.h"

OWndExit::OWndExit(OWindow* owner) : OWindow(owner) {}

bool OWndExit::Create() {
    OEngineLock engine;
    BuildConfirmation(*this, {kPicture, kQuestion, 10, 0x0000FF}, yesButton, noButton);
    return OWindow::Create();
}

bool OWndExit::Destroy() {
    yesButton = noButton = nullptr;
    return OWindow::Destroy();
}

void OWndExit::Command(OControl* source, std::uint16_t event) {
    const bool answer = source && (source == yesButton || source == noButton);
    if (!answer) return;
    if (event == OControl::kEventEntered) {
        PlayHoverSound(this);
    } else if (event == OControl::kEventCommand) {
        if (source == yesButton) {
            if (OGameWindow* game = GameWindowOf(owner)) game->SaveProgress();
            // The start-up loop sees the request after this event and disposes of the game window.
            if (owner && IsLiveWindow(owner)) owner->closeRequest = true;
        }
        PostClose();
    }
}
