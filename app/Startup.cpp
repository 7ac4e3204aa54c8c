// The program's stages: intro, game window, then waiting for the quit message and opening the exit page.
#include "app/Startup.h"

#include <new>

#include "dialogs/OpenDialogs.h"
#include "dialogs/Wndintro.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "platform/Platform.h"
#include "game/Game.h"
#include "storage/BackgroundStore.h"
#include "storage/StateFileStore.h"

namespace gw::app {

namespace platform = gw::platform;

namespace {

constexpr std::uint32_t kBackground = 0xFFC0C0;  // 0x00BBGGRR: red 0xC0, green 0xC0, blue 0xFF
constexpr std::uint32_t kIntroStyle = platform::kStyleBorderless | platform::kStyleFixedSize;
constexpr std::uint32_t kGameStyle = kIntroStyle | platform::kStyleThinFrame;

}  // namespace

Startup::Startup() = default;
Startup::Startup(Progress progress) : progress_(progress) {}
Startup::~Startup() = default;

bool Startup::Fail(int code, bool showMessage) {
    if (showMessage) platform::ShowMessageBox(kNoClipMessage, "");
    gw::engine::StopFrameThread();
    exitCode = code;
    return false;
}

bool Startup::Begin() {
    gw::engine::CreationSettings& settings = gw::engine::WindowCreation();
    settings.backgroundColour = kBackground;
    settings.requestedWidth = 400;
    settings.requestedHeight = 400;
    settings.styleFlags = kIntroStyle;

    // Without a display no window can ever be shown; the host has said why.
    if (!platform::DisplayAvailable()) return Fail(kExitNoDisplay, false);
    stage = kIntro;
    intro = new (std::nothrow) OWndIntro(nullptr);
    if (!intro) return Fail(kExitNoClip, false);
    if (intro->errorCode != 0) {
        intro->Dispose();
        intro = nullptr;
        return Fail(kExitNoWindow, false);
    }
    intro->quitOnDestroy = false;
    if (!intro->Create()) {
        intro->Dispose();
        intro = nullptr;
        return Fail(kExitNoClip, true);
    }
    return true;
}

bool Startup::StartGame() {
    gw::engine::CreationSettings& settings = gw::engine::WindowCreation();
    settings.requestedWidth = 800;
    settings.requestedHeight = 600;
    settings.styleFlags = kGameStyle;

    if (!progress_.store && !store_) {
        stateFile_ = std::make_unique<gw::storage::StateFileStore>(platform::StateFolder() +
                                                                   OGameWindow::kStateFileName);
        store_ = std::make_unique<gw::storage::BackgroundStore>(*stateFile_);
    }
    game = new (std::nothrow) OGameWindow(progress_.store ? *progress_.store : *store_, saves_);
    if (!game) return Fail(kExitNoClip, false);
    game->SetCaption(kCaption);
    if (game->errorCode != 0) {
        game->Dispose();
        game = nullptr;
        return Fail(kExitNoWindow, false);
    }
    game->quitOnDestroy = true;
    game->deleteOnDestroy = false;
    game->dialogs = &gw::dialogs::ProgramDialogs();
    if (!game->Create()) {
        game->quitOnDestroy = false;  // this program ends here, not through the quit message
        game->Dispose();
        game = nullptr;
        return Fail(kExitNoClip, true);
    }
    game->Redraw();
    if (const gw::rules::GameState* state = game->State()) lastKept_ = gw::rules::KeptProgress(*state);
    if (game->ProgressUnreadable()) {
        platform::ShowMessageBox(progress_.unreadableMessage, kCaption);
        toldNotSaved_ = true;
    }
    return true;
}

void Startup::ReportSaves() {
    if (progress_.hostMayWait) {
        saves_.WaitSettled();
    } else if (!saves_.Settled()) {
        return;
    }
    if (saves_.NewestKept() == false && !toldNotSaved_) {
        platform::ShowMessageBox(kProgressNotSavedMessage, kCaption);
        toldNotSaved_ = true;
    }
}

bool Startup::AfterEvent() {
    if (stage == kIntro) {
        // An intro closed from outside is already gone; the game starts as if it had finished.
        const bool gone = !gw::engine::IsLiveWindow(intro);
        if (!gone && !intro->closeRequest) return true;
        if (!gone) intro->Dispose();
        intro = nullptr;
        stage = kGame;
        if (!StartGame()) return false;
    }
    if (stage == kGame && gw::engine::IsLiveWindow(game)) {
        // Shown here, between events, rather than inside the window's tick.
        if (const std::string daily = game->TakeDailyMessage(); !daily.empty())
            (offerShare ? offerShare : platform::ShowMessageBox)(daily.c_str(), "Daily challenge");
    }
    if (stage == kGame) {
        // A game window destroyed by the system has disposed of itself and posted the quit message.
        if (!gw::engine::IsLiveWindow(game)) {
            game = nullptr;
            stage = kEnded;
            ReportSaves();
        } else if (game->closeRequest) {
            game->Dispose();
            game = nullptr;
            stage = kEnded;
            ReportSaves();
        }
    }
    return true;
}

bool Startup::ReadyToFinish() { return saves_.Settled(); }

void Startup::SaveProgressNow(bool onlyIfChanged) {
    if (stage != kGame || !gw::engine::IsLiveWindow(game) || game->closeRequest) return;
    gw::canvas::EngineLock engine;
    const gw::rules::GameState* state = game->State();
    if (!state) return;
    // Compared as saved: a box ticked in the levels window changes nothing kept until Ok starts it.
    const gw::rules::Progress now = gw::rules::KeptProgress(*state);
    if (onlyIfChanged && now == lastKept_) return;
    lastKept_ = now;
    game->SaveProgress();
}

int Startup::Finish(int quitCode) {
    if (!progress_.hostMayWait || stage != kEnded) ReportSaves();
    if (quitCode == kExitOk) platform::ShellOpen(kExitPage, true);
    exitCode = quitCode;
    return quitCode;
}

}  // namespace gw::app
