// The game window: playfield sprites, frame bars, clock and level labels, the seven buttons, input and
// dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Owindow.h"
#include "rules/Daily.h"
#include "rules/GameLogic.h"
#include "game/GameOperations.h"
#include "rules/Recorder.h"
#include "storage/ProgressStore.h"

class OButton;
class OClip;
class OText;

namespace gw::game {
class ClipBody;
class WindowScene;
}  // namespace gw::game

class OGameWindow : public OWindow, public gw::game::GameOperations {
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
    // The state file's name inside the platform's state folder (where the desktop hosts keep progress).
    static constexpr const char* kStateFileName = "state.dat";

    // Progress is loaded from `store` and saved to it, and `saves` follows every save. The store must
    // outlive the window. The window has no store of its own: whoever makes it chooses where progress
    // lives and how it is written (the desktops on a saving thread, never under the engine lock).
    OGameWindow(gw::storage::ProgressStore& store, gw::storage::SaveTracker saves, OWindow* owner = nullptr);

    bool Create() override;
    bool Destroy() override;
    // A close from outside (the window manager's close, Alt+F4) ends the game as the quit dialog's Yes
    // does: progress is saved and the start-up code is asked to close the window.
    void QueryClose(bool& allow) override;
    void Tick(std::uint32_t now) override;
    void MouseMoved(int x, int y) override;
    void KeyDown(int code, int x, int y) override;
    void Command(gw::engine::WindowControl* source, std::uint16_t event) override;

    // ---- Game operations the dialogs call (valid once Create has succeeded) ----
    // Builds and spawns the current level of the game state, resets its clock, shows "Level %d" and redraws.
    void StartLevel() override;
    // Hands the progress line to the progress store (the quit confirmation's Yes, and every other way of
    // leaving that keeps progress, call this). True only when the store reported it kept at once; a
    // store that saves in the background reports through the tracker given with it.
    bool SaveProgress() override;
    bool LoadRun(const std::string& name, std::string& bytes) override;
    void RememberName(const std::string& name) override;

    // Set before Create: the window plays this daily challenge instead of the chosen level.
    static inline std::optional<gw::rules::DailyChallenge> daily;
    // The daily challenge's share text after its win, handed over once to be shown outside the ticks.
    std::string TakeDailyMessage();
    static constexpr const char* kNameFile = "publish-name.txt";
    // Ends the game keeping progress: saves it, then asks the start-up loop to close the window. The
    // quit dialog's Yes and a close from outside both end the game through this.
    void SaveProgressAndClose() override;
    // The stored progress exists but could not be read (valid once Create has succeeded): nothing will
    // be saved over it.
    bool ProgressUnreadable() const;
    // The game rules and state; null before Create has loaded the sprites (or after Destroy).
    gw::rules::GameLogic* Game() { return game_.get(); }
    gw::rules::GameState* State() override { return game_ ? &game_->state : nullptr; }

    // The dialogs this window opens; set by whoever makes the window. Without them buttons and keys that
    // open a dialog do nothing.
    gw::game::GameDialogs* dialogs = nullptr;

    // The actions behind buttons and keys.
    void OpenQuitDialog();
    void OpenNewLevelDialog();
    void OpenHelp();
    void OpenLevels();
    void OpenCatalogue();
    void Minimise();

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

    // (Protected for the watch window, which plays a recorded run in this window.)
    void ShowClock();
    std::unique_ptr<gw::rules::GameLogic> game_;

private:
    void ReportDaily(const std::string& run);
    std::string dailyMessage_;
    bool LoadPrototypes();
    void AddFrameBars();
    void AddLabels();
    void AddButtons();
    void ReleasePrototypes();

    std::unique_ptr<gw::game::WindowScene> scene_;
    // Prototype sprites (kept clips) the bodies are cloned from: 4 atoms, then 3 x (h bar, v bar, h hole, v
    // hole).
    std::array<gw::game::ClipBody*, 16> prototypes_{};
    gw::storage::ProgressStore& store_;
    gw::storage::SaveTracker saves_;
    int shownSeconds_ = -1;
    // The cursor as the tick last read it from the system, or as the last input event saw it. The tick
    // measures the mouse speed from the position it reads.
    int cursorX_ = 0;
    int cursorY_ = 0;
    // Records each level run for the runs folder beside the progress.
    gw::rules::RunRecorder recorder_;
};
