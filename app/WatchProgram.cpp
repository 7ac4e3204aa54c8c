// The watch program's stages: open the watch window over the run, end when it is closed.
#include "app/WatchProgram.h"

#include <cstdio>
#include <new>

#include "app/Startup.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "platform/Platform.h"
#include "rules/Replay.h"
#include "game/WatchWindow.h"

namespace gw::app {

namespace platform = gw::platform;

// Shows a recorded run in one window as a program that a host drives step by step. ReadRunToWatch
// first turns the file's bytes into a run, which the constructor takes over. Begin opens the
// window on it, AfterEvent disposes of the window on request, and the quit this posts leads to
// Finish. When the run is done, the window's callback prints OutcomeLine.
WatchProgram::WatchProgram(gw::rules::RecordedRun run) : run_(std::move(run)) {}

std::string WatchProgram::OutcomeLine(const gw::game::WatchWindow& window) {
    const gw::rules::GameLogic& game = *const_cast<gw::game::WatchWindow&>(window).Game();
    // With 32-bit values the longest line is 112 characters, so it is never cut; the hash is
    // padded to 16 hex digits.
    char line[160];
    std::snprintf(line, sizeof line,
                  "{\"level\":%d,\"won\":%s,\"level_time_ms\":%d,\"ticks\":%u,\"final_hash\":\"%016llx\"}",
                  game.state.playedLevel, game.state.finished ? "true" : "false",
                  static_cast<int>(game.state.elapsed), window.Run().outcome.ticks,
                  static_cast<unsigned long long>(gw::rules::StateHash(game)));
    return line;
}

bool WatchProgram::Begin() {
    // The game window's settings, as the start-up stages give them (app/Startup.cpp).
    gw::engine::CreationSettings& settings = gw::engine::WindowCreation();
    settings.backgroundColour = 0xFFC0C0;
    settings.requestedWidth = 800;
    settings.requestedHeight = 600;
    settings.styleFlags = platform::kStyleBorderless | platform::kStyleFixedSize | platform::kStyleThinFrame;
    window_ = new (std::nothrow) gw::game::WatchWindow(run_);
    if (!window_) return End(Startup::kExitNoClip);
    // The fixed text takes 27 characters and a level at most 11, so the caption fits.
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s: watching level %d", Startup::kCaption, run_.header.level);
    window_->SetCaption(caption);
    // A window that failed in its constructor is disposed of before Create is tried.
    if (window_->errorCode != 0) {
        window_->Dispose();
        window_ = nullptr;
        return End(Startup::kExitNoWindow);
    }
    window_->quitOnDestroy = true;
    window_->deleteOnDestroy = false;
    // Set before Create, so the callback is in place from the moment the window opens.
    window_->onDone = [](const gw::game::WatchWindow& w) {
        std::printf("%s\n", OutcomeLine(w).c_str());
        std::fflush(stdout);
    };
    if (!window_->Create()) {
        const bool otherSkin = window_->errorCode == 2;
        // Without this the failed start would also post a quit, though End already sets the exit
        // code.
        window_->quitOnDestroy = false;
        window_->Dispose();
        window_ = nullptr;
        if (otherSkin)
            std::fputs("gatewarden: the run was recorded with other sprites or window size\n", stderr);
        return End(Startup::kExitNoClip);
    }
    window_->Redraw();
    return true;
}

bool WatchProgram::AfterEvent() {
    // A window destroyed from outside is only forgotten here; disposing of it again would use a
    // dead pointer.
    if (window_ && !gw::engine::IsLiveWindow(window_)) {
        window_ = nullptr;
    } else if (window_ && window_->closeRequest) {
        window_->Dispose();
        window_ = nullptr;
    }
    // True even once the window is gone: the program ends through the posted quit, not through
    // this result.
    return true;
}

int WatchProgram::Finish(int quitCode) {
    exitCode = quitCode;
    return quitCode;
}

// Used by Begin's failure paths, which have already cleared window_ or never got a window.
bool WatchProgram::End(int code) {
    gw::engine::StopFrameThread();
    exitCode = code;
    return false;
}

// On a refusal the caller should not use `run`; only a true result vouches for its contents.
bool ReadRunToWatch(const std::string& name, const std::string& bytes, gw::rules::RecordedRun& run) {
    const gw::rules::RunRefusal refusal = gw::rules::ReadRun(bytes, run);
    if (refusal == gw::rules::RunRefusal::kNone) return true;
    std::fprintf(stderr, "gatewarden: %s: cannot be watched: %s\n", name.c_str(),
                 gw::rules::RefusalText(refusal));
    return false;
}

}  // namespace gw::app
