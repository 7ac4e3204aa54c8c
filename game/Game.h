// The game window: playfield sprites, frame bars, clock and level labels, the seven buttons, input and dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Owindow.h"
#include "game/GameLogic.h"

class OButton;
class OClip;
class OText;

namespace gw::game {
class ClipBody;
class WindowScene;
}  // namespace gw::game

class OGameWindow : public OWindow {
public:
    // Client-area positions of the frame bars (the bars overlap the playfield's edge on purpose).
    static constexpr float kBottomBarY = 490;
    static constexpr float kLeftBarX = -3;
    static constexpr float kRightBarX = 787;
    static constexpr float kSideBarY = 10;
    static constexpr int kFrameRate = 40;
    static constexpr int kDragStripHeight = 16;
    // The three label texts share this face, size and colour (0x00BBGGRR).
    static constexpr const char* kLabelFace = "Comic Sans MS";
    static constexpr int kLabelHeight = 32;
    static constexpr std::uint32_t kLabelColour = 0x800000;
    // Requested outer sizes of the dialogs the game window opens.
    static constexpr int kConfirmationWidth = 300;
    static constexpr int kConfirmationHeight = 200;
    // The state file's name inside the platform's state folder.
    static constexpr const char* kStateFileName = "state.dat";

    explicit OGameWindow(OWindow* owner = nullptr);

    bool Create() override;
    bool Destroy() override;
    void Tick(std::uint32_t now) override;
    void MouseMoved(int x, int y) override;
    void KeyDown(int code, int x, int y) override;
    void Command(OControl* source, std::uint16_t event) override;

    // ---- Game operations the dialogs call (valid once Create has succeeded) ----
    // Builds and spawns the current level of the game state, resets its clock, shows "Level %d" and redraws.
    void StartLevel();
    // Writes the progress line to the state file; false when it could not be written.
    bool SaveProgress();
    // The game rules and state; null before Create has loaded the sprites (or after Destroy).
    gw::game::GameLogic* Game() { return game_.get(); }
    gw::game::GameState* State() { return game_ ? &game_->state : nullptr; }

    // The actions behind buttons and keys.
    void OpenQuitDialog();
    void OpenNewLevelDialog();
    void OpenCatalogue();
    void Minimise();

    // The full path of the state file used by this window (set during Create).
    const std::string& StatePath() const { return statePath_; }

    // The catalogue page that More opens.
    static std::string CatalogueAddress();

    // ---- Members, in the order of the window's layout ----
    OButton* closeButton = nullptr;
    OButton* minimiseButton = nullptr;
    OButton* helpButton = nullptr;
    OButton* newButton = nullptr;
    OButton* levelsButton = nullptr;
    OButton* moreButton = nullptr;
    OButton* exitButton = nullptr;
    OText* timeLabel = nullptr;
    OText* levelLabel = nullptr;

protected:
    ~OGameWindow() override;

private:
    bool LoadPrototypes();
    void AddFrameBars();
    void AddLabels();
    void AddButtons();
    void ReleasePrototypes();
    void ShowClock();

    std::unique_ptr<gw::game::WindowScene> scene_;
    // Prototype sprites (kept clips) the bodies are cloned from: 4 atoms, then 3 x (h bar, v bar, h hole, v hole).
    std::array<gw::game::ClipBody*, 16> prototypes_{};
    std::unique_ptr<gw::game::GameLogic> game_;
    std::string statePath_;
    int shownSeconds_ = -1;
    // The cursor as the tick last read it from the system, or as the last input event saw it. The tick
    // measures the mouse speed from the position it reads.
    int cursorX_ = 0;
    int cursorY_ = 0;
};

// The game window that is `window` or owns it, directly or through other dialogs; null when there is none.
OGameWindow* GameWindowOf(OWindow* window);
