// Start-up and shutdown as a stage machine that the event loop runs after every dispatched event.
#pragma once

#include "engine/Ohost.h"

class OGameWindow;
class OWndIntro;

class OStartup : public OProgram {
public:
    enum Stage { kIntro = 0, kGame = 1, kEnded = 2 };

    // Exit codes of the program.
    static constexpr int kExitOk = 0;
    static constexpr int kExitNoClip = 1;    // a window could not be allocated, or its Create failed
    static constexpr int kExitNoWindow = 2;  // a window had an error code after construction

    static constexpr const char* kCaption = "Gatewarden";
    static constexpr const char* kNoClipMessage = "Could not read clip";
    static constexpr const char* kExitPage = "../html/Games.html";

    // Creation settings and the intro window. False when the program must end at once (exitCode).
    bool Begin() override;
    // Runs after every dispatched event (and after an empty pass of the loop): moves from the finished
    // intro to the game window, and from the closed game window to waiting for the quit message.
    // False when the program must end at once (exitCode).
    bool AfterEvent() override;
    // After the quit message: opens the exit page and returns the exit code.
    int Finish(int quitCode) override;

    Stage stage = kIntro;
    OWndIntro* intro = nullptr;
    OGameWindow* game = nullptr;

private:
    bool StartGame();
    // Ends a failed start: the message box, then the frame thread is stopped.
    bool Fail(int code, bool showMessage);
};

// The whole program on a host that waits for events (RunBlockingHost): Begin, AfterEvent after every
// event, then Finish. Returns the exit code.
int RunGatewarden();
