// Opens the help and levels windows over their owner.
#include "dialogs/Opendialogs.h"

bool OpenHelpWindow(OWindow*) { return false; }

bool OpenLevelsWindow(OWindow*) { return false; }
