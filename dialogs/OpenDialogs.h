// Opens the dialogs over the game window: help and levels (F1, F2, the help and Levels buttons), and
// the quit and new-level confirmations, through the set of dialogs the game window is given.
#pragma once

namespace gw::game {
class GameDialogs;
}  // namespace gw::game
class OGameWindow;

namespace gw::dialogs {

// Opens the help window over `game`; false when it could not be made (the game goes on as before).
bool OpenHelpWindow(OGameWindow* game);
// Opens the levels window over `game`; false when it could not be made (the game goes on as before).
bool OpenLevelsWindow(OGameWindow* game);

// The program's dialogs, for OGameWindow::dialogs.
gw::game::GameDialogs& ProgramDialogs();

}  // namespace gw::dialogs
