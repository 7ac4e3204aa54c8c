// Opens the help and levels windows over their owner, following the dialog pattern.
#include "dialogs/Opendialogs.h"

#include "dialogs/Dialog.h"
#include "dialogs/Wndhelp.h"
#include "dialogs/Wndoptions.h"

bool OpenHelpWindow(OWindow* owner) {
    return OpenDialog<OWndHelp>(owner, OWndHelp::kWidth, OWndHelp::kHeight) != nullptr;
}

bool OpenLevelsWindow(OWindow* owner) {
    return OpenDialog<OWndOptions>(owner, OWndOptions::kWidth, OWndOptions::kHeight) != nullptr;
}
