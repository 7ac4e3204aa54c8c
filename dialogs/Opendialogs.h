// Opens the help and levels windows over the game window (F1, F2, the help and Levels buttons).
#pragma once

class OWindow;

// Opens the help window over `owner`; false when it could not be made (the owner goes on as before).
bool OpenHelpWindow(OWindow* owner);
// Opens the levels window over `owner`; false when it could not be made (the owner goes on as before).
bool OpenLevelsWindow(OWindow* owner);
