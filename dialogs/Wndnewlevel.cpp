// The new-level confirmation: Yes moves on to the next level (10 is followed by 1) and starts it.
#include "dialogs/Wndnewlevel.h"

#include "game/GameState.h"

OWndNewLevel::OWndNewLevel(OWindow* owner) : OConfirmation(owner, {kPicture, kQuestion, 40, 0xFF0000}) {}

void OWndNewLevel::Confirmed() {
    if (game == nullptr || game->State() == nullptr) return;
    gw::game::GameState& state = *game->State();
    state.level = state.level + 1 > state.levelCount ? 1 : state.level + 1;
    game->StartLevel();
}
