// The new-level confirmation: Yes moves on to the next level (10 is followed by 1) and starts it.
#include "dialogs/Wndnewlevel.h"

#include "rules/GameState.h"

OWndNewLevel::OWndNewLevel(OWindow* owner)
    : gw::dialogs::Confirmation(owner, {kPicture, kQuestion, 40, 0xFF0000}) {}

void OWndNewLevel::Confirmed() {
    if (game == nullptr || game->State() == nullptr) return;
    gw::rules::GameState& state = *game->State();
    // The level after the one just played, whatever box the levels window may have left chosen.
    state.level = state.playedLevel + 1 > state.levelCount ? 1 : state.playedLevel + 1;
    game->StartLevel();
}
