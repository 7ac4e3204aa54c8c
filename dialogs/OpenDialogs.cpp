// Opens the dialogs over the game window, following the dialog pattern, each with the game to act on.
#include "dialogs/OpenDialogs.h"

#include "dialogs/Dialog.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndhelp.h"
#include "dialogs/Wndnewlevel.h"
#include "dialogs/Wndoptions.h"
#include "game/Game.h"

namespace gw::dialogs {

// Each request becomes an OpenDialog call that passes the game window twice, as the owner to open
// over and as the game to act on. The returned pointer is reduced to a success flag, so no dialog
// is tracked here. DialogOpener offers the same calls through the GameDialogs interface, and
// ProgramDialogs hands it out.
bool OpenHelpWindow(OGameWindow* game) {
    return OpenDialog<OWndHelp>(game, game, OWndHelp::kWidth, OWndHelp::kHeight) != nullptr;
}

bool OpenLevelsWindow(OGameWindow* game) {
    return OpenDialog<OWndOptions>(game, game, OWndOptions::kWidth, OWndOptions::kHeight) != nullptr;
}

namespace {

class DialogOpener final : public gw::game::GameDialogs {
public:
    bool OpenQuit(OGameWindow& game) override {
        return OpenDialog<OWndExit>(&game, &game, OGameWindow::kConfirmationWidth,
                                    OGameWindow::kConfirmationHeight) != nullptr;
    }
    bool OpenNewLevel(OGameWindow& game) override {
        return OpenDialog<OWndNewLevel>(&game, &game, OGameWindow::kConfirmationWidth,
                                        OGameWindow::kConfirmationHeight) != nullptr;
    }
    bool OpenHelp(OGameWindow& game) override { return OpenHelpWindow(&game); }
    bool OpenLevels(OGameWindow& game) override { return OpenLevelsWindow(&game); }
};

}  // namespace

gw::game::GameDialogs& ProgramDialogs() {
    // Constructed on the first call and kept until the program exits, so callers may hold the
    // reference.
    static DialogOpener dialogs;
    return dialogs;
}

}  // namespace gw::dialogs
