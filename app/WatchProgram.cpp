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

namespace platform = gw::platform;

OWatchProgram::OWatchProgram(gw::rules::RecordedRun run) : run_(std::move(run)) {}

std::string OWatchProgram::OutcomeLine(const OWatchWindow& window) {
    const gw::rules::GameLogic& game = *const_cast<OWatchWindow&>(window).Game();
    char line[160];
    std::snprintf(line, sizeof line,
                  "{\"level\":%d,\"won\":%s,\"level_time_ms\":%d,\"ticks\":%u,\"final_hash\":\"%016llx\"}",
                  game.state.playedLevel, game.state.finished ? "true" : "false",
                  static_cast<int>(game.state.elapsed), window.Run().outcome.ticks,
                  static_cast<unsigned long long>(gw::rules::StateHash(game)));
    return line;
}

bool OWatchProgram::Begin() {
    // The game window's settings, as the start-up stages give them (app/Startup.cpp).
    OCreationSettings& settings = CreationSettings();
    settings.backgroundColour = 0xFFC0C0;
    settings.requestedWidth = 800;
    settings.requestedHeight = 600;
    settings.styleFlags = platform::kStyleBorderless | platform::kStyleFixedSize | platform::kStyleThinFrame;
    window_ = new (std::nothrow) OWatchWindow(run_);
    if (!window_) return End(OStartup::kExitNoClip);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s: watching level %d", OStartup::kCaption, run_.header.level);
    window_->SetCaption(caption);
    if (window_->errorCode != 0) {
        window_->Dispose();
        window_ = nullptr;
        return End(OStartup::kExitNoWindow);
    }
    window_->quitOnDestroy = true;
    window_->deleteOnDestroy = false;
    window_->onDone = [](const OWatchWindow& w) {
        std::printf("%s\n", OutcomeLine(w).c_str());
        std::fflush(stdout);
    };
    if (!window_->Create()) {
        const bool otherSkin = window_->errorCode == 2;
        window_->quitOnDestroy = false;
        window_->Dispose();
        window_ = nullptr;
        if (otherSkin)
            std::fputs("gatewarden: the run was recorded with other sprites or window size\n", stderr);
        return End(OStartup::kExitNoClip);
    }
    window_->Redraw();
    return true;
}

bool OWatchProgram::AfterEvent() {
    if (window_ && !IsLiveWindow(window_)) {
        window_ = nullptr;
    } else if (window_ && window_->closeRequest) {
        window_->Dispose();
        window_ = nullptr;
    }
    return true;
}

int OWatchProgram::Finish(int quitCode) {
    exitCode = quitCode;
    return quitCode;
}

bool OWatchProgram::End(int code) {
    StopFrameThread();
    exitCode = code;
    return false;
}

bool ReadRunToWatch(const std::string& name, const std::string& bytes, gw::rules::RecordedRun& run) {
    const gw::rules::RunRefusal refusal = gw::rules::ReadRun(bytes, run);
    if (refusal == gw::rules::RunRefusal::kNone) return true;
    std::fprintf(stderr, "gatewarden: %s: cannot be watched: %s\n", name.c_str(),
                 gw::rules::RefusalText(refusal));
    return false;
}
