// The quit confirmation: Yes saves progress and asks the game window to close; No only closes.
#include "dialogs/Wndexit.h"

OWndExit::OWndExit(OWindow* owner) : gw::dialogs::Confirmation(owner, {kPicture, kQuestion, 10, 0x0000FF}) {}

void OWndExit::Confirmed() {
    if (game) {
        game->SaveProgressAndClose();
    } else if (owner && gw::engine::IsLiveWindow(owner)) {
        owner->closeRequest = true;  // without a game there is nothing to save
    }
}
