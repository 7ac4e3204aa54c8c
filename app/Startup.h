// Start-up and shutdown as a stage machine that the event loop runs after every dispatched event.
#pragma once

#include <memory>

#include "engine/Program.h"
#include "rules/Progress.h"
#include "storage/ProgressStore.h"

namespace gw::storage {
class BackgroundStore;
class StateFileStore;
}  // namespace gw::storage

class OGameWindow;
class OWndIntro;

namespace gw::app {

class Startup : public gw::engine::Program {
public:
    enum Stage { kIntro = 0, kGame = 1, kEnded = 2 };

    // Exit codes of the program.
    static constexpr int kExitOk = 0;
    static constexpr int kExitNoClip = 1;     // a window could not be allocated, or its Create failed
    static constexpr int kExitNoWindow = 2;   // a window had an error code after construction
    static constexpr int kExitNoDisplay = 1;  // no display to show windows on, or the display was lost

    static constexpr const char* kCaption = "Gatewarden";
    static constexpr const char* kNoClipMessage = "Could not read clip";
    static constexpr const char* kExitPage = "../html/Games.html";
    // Told once, when the stored progress exists but cannot be read (it is then never overwritten).
    static constexpr const char* kProgressUnreadableMessage =
        "Your progress could not be read, so it will not be saved.";
    // Told before the program ends when the newest save of progress was not kept.
    static constexpr const char* kProgressNotSavedMessage = "Your progress could not be saved.";

    // Where progress is kept, as the host hands it over. The default, for the desktops, is the state
    // file saved on a thread of its own. A host whose loop may not wait (the browser) gives its own store
    // and the message its Load's kUnreadable means there.
    struct Progress {
        gw::storage::ProgressStore* store = nullptr;
        bool hostMayWait = true;
        const char* unreadableMessage = kProgressUnreadableMessage;
    };

    Startup();
    explicit Startup(Progress progress);
    ~Startup();

    // Creation settings and the intro window. False when the program must end at once (exitCode).
    bool Begin() override;
    // Runs after every dispatched event (and after an empty pass of the loop): moves from the finished
    // intro to the game window, and from the closed game window to waiting for the quit message.
    // False when the program must end at once (exitCode).
    bool AfterEvent() override;
    // After the quit message: opens the exit page and returns the exit code. A quit with a code other
    // than 0 (the display lost) is no normal quit: it waits for the saves under way and opens nothing.
    int Finish(int quitCode) override;
    // No save is under way any more.
    bool ReadyToFinish() override;
    // While the game window runs: its progress line through its store (nothing before or after).
    void SaveProgressNow(bool onlyIfChanged) override;

    // How the host offers the daily challenge's share text (text, caption) to the player; null: the
    // message box. The browser copies it to the clipboard too.
    void (*offerShare)(const char* text, const char* caption) = nullptr;

    Stage stage = kIntro;
    OWndIntro* intro = nullptr;
    OGameWindow* game = nullptr;

private:
    bool StartGame();
    // Ends a failed start: the message box, then the frame thread is stopped.
    bool Fail(int code, bool showMessage);
    // Once the game window is gone: waits for its saves and tells the player when the newest failed. A
    // host that may not wait has it done again in Finish, once its saves have settled.
    void ReportSaves();

    Progress progress_;
    // By default progress lives in the state file and is saved on a thread of its own, off the engine
    // lock.
    std::unique_ptr<gw::storage::StateFileStore> stateFile_;
    std::unique_ptr<gw::storage::BackgroundStore> store_;
    gw::storage::SaveTracker saves_;
    bool toldNotSaved_ = false;
    // The progress as SaveProgressNow last saved it, or as the game window loaded it.
    gw::rules::Progress lastKept_;
};

}  // namespace gw::app
