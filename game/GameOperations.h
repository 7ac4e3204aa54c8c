// The two narrow links between the game window and its dialogs: what a dialog may do to the game, and
// the dialogs the game window opens, which the dialogs provide.
#pragma once

#include <string>

namespace gw::rules {
struct GameState;
}  // namespace gw::rules

class OGameWindow;

namespace gw::game {

// The game operations a dialog calls: the game state it reads and changes, Start level, Save progress.
class GameOperations {
public:
    // Null while the game has no state (before the window's Create, after its Destroy).
    virtual gw::rules::GameState* State() = 0;
    virtual void StartLevel() = 0;
    // True only when the progress store reported the line kept at once (see OGameWindow).
    virtual bool SaveProgress() = 0;
    // Saves progress, then asks the start-up loop to close the game window (the quit dialog's Yes).
    virtual void SaveProgressAndClose() = 0;
    // Keeps the name last used in Publish beside the progress, for the daily challenge's uploads.
    virtual void RememberName(const std::string& /*name*/) {}
    // The kept run file `name` ("level-03.gwrun") beside the progress; false when there is none.
    virtual bool LoadRun(const std::string& /*name*/, std::string& bytes) {
        bytes.clear();
        return false;
    }

protected:
    ~GameOperations() = default;
};

// The dialogs the game window opens over itself (quit and new-level confirmations, help, levels). Each
// returns false when the dialog could not be made; the game then goes on as before.
class GameDialogs {
public:
    virtual bool OpenQuit(OGameWindow& game) = 0;
    virtual bool OpenNewLevel(OGameWindow& game) = 0;
    virtual bool OpenHelp(OGameWindow& game) = 0;
    virtual bool OpenLevels(OGameWindow& game) = 0;

protected:
    ~GameDialogs() = default;
};

}  // namespace gw::game
