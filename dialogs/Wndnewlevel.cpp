// The new-level confirmation: Yes moves on to the next level (10 is followed by 1) and starts it.
#include "dialogs/Wndnewlevel.h"

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "engine/Oframe.h"
#include "game/Game.h"

OWndNewLevel::OWndNewLevel(OWindow* owner) : OWindow(owner) {}

bool OWndNewLevel::Create() {
    OEngineLock engine;
    BuildConfirmation(*this, {kPicture, kQuestion, 40, 0xFF0000}, yesButton, noButton);
    return OWindow::Create();
}

bool OWndNewLevel::Destroy() {
    yesButton = noButton = nullptr;
    return OWindow::Destroy();
}

void OWndNewLevel::Command(OControl* source, std::uint16_t event) {
    const bool answer = source && (source == yesButton || source == noButton);
    if (!answer) return;
    if (event == OControl::kEventEntered) {
        PlayHoverSound(this);
    } else if (event == OControl::kEventCommand) {
        OGameWindow* game = GameWindowOf(owner);
        if (source == yesButton && game && game->State()) {
            gw::game::GameState& state = *game->State();
            state.level = state.level + 1 > state.levelCount ? 1 : state.level + 1;
            game->StartLevel();
        }
        PostClose();
    }
}
