// The quit confirmation: Yes saves progress and asks the game window to close; No only closes.
#include "dialogs/Wndexit.h"


OWndExit::OWndExit(OWindow* owner) : OConfirmation(owner, {kPicture, kQuestion, 10, 0x0000FF}) {}

void OWndExit::Confirmed() {
    if (game) game->SaveProgress();
    // The start-up loop sees the request after this event and disposes of the game window.
    if (owner && IsLiveWindow(owner)) owner->closeRequest = true;
}
