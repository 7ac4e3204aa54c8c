// The watch program's stages: read the run, open the watch window, end when it is closed.
#include "app/Watch.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "engine/Oframe.h"
#include "engine/Owindow.h"
#include "engine/platform/Platform.h"
#include "game/Replay.h"
#include "game/Watch.h"
#include "storage/FileRead.h"

namespace platform = gw::platform;

namespace {

// Reads a recorded run from a file and shows it in one window under the blocking host. RunWatch
// turns away a bad file before any window exists, then moves the run into the program object,
// whose run_ feeds the window that Begin makes. After each event AfterEvent lets go of a window
// that is gone or asks to close, and Finish passes the quit code on. window_ is null whenever no
// window is held, also after a failed Begin.
class OWatchProgram final : public OProgram {
public:
    explicit OWatchProgram(gw::game::RecordedRun run) : run_(std::move(run)) {}

    bool Begin() override {
        // The game window's settings (app/Startup.cpp).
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
        // Destroying the window is what posts the quit, so AfterEvent has no need to end the loop
        // itself.
        window_->quitOnDestroy = true;
        window_->deleteOnDestroy = false;
        window_->onDone = [](const OWatchWindow& w) {
            // The cast is there only to reach Game() from the const window; the state is just
            // read.
            const gw::game::GameLogic& game = *const_cast<OWatchWindow&>(w).Game();
            std::printf("{\"level\":%d,\"won\":%s,\"level_time_ms\":%d,\"ticks\":%u,\"final_hash\":\"%016llx\"}\n",
                        game.state.playedLevel, game.state.finished ? "true" : "false",
                        static_cast<int>(game.state.elapsed), w.Run().outcome.ticks,
                        static_cast<unsigned long long>(gw::game::StateHash(game)));
            // Puts the line out as soon as the run is done, even when standard output is a
            // buffered pipe.
            std::fflush(stdout);
        };
        if (!window_->Create()) {
            // Read before Dispose, after which the window is no longer touched.
            const bool otherSkin = window_->errorCode == 2;
            // Begin's false already ends the program, so this disposal must not post a quit as
            // well.
            window_->quitOnDestroy = false;
            window_->Dispose();
            window_ = nullptr;
            if (otherSkin) std::fputs("gatewarden: the run was recorded with other sprites or window size\n", stderr);
            return End(OStartup::kExitNoClip);
        }
        window_->Redraw();
        return true;
    }

    bool AfterEvent() override {
        // Liveness comes first: closeRequest may be read only while the window still exists.
        if (window_ && !IsLiveWindow(window_)) {
            window_ = nullptr;
        } else if (window_ && window_->closeRequest) {
            window_->Dispose();
            window_ = nullptr;
        }
        return true;
    }

    int Finish(int quitCode) override {
        exitCode = quitCode;
        return quitCode;
    }

private:
    // Signals the frame thread before waiting for it, and returns false so that Begin can return
    // the call directly.
    bool End(int code) {
        SignalFrameThreadStop();
        WaitFrameThreadEnd(1000);
        exitCode = code;
        return false;
    }

    gw::game::RecordedRun run_;
    OWatchWindow* window_ = nullptr;
};

}  // namespace

int RunWatch(const char* path) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    // An unreadable file and a refused run both return 2, each with its reason on standard error.
    if (!gw::ReadRegularFile(path, gw::game::kMaxRunBytes, bytes, &why)) {
        std::fprintf(stderr, "gatewarden: %s: %s\n", path, why.c_str());
        return 2;
    }
    gw::game::RecordedRun run;
    const gw::game::RunRefusal refusal = gw::game::ReadRun(bytes.data(), bytes.size(), run);
    if (refusal != gw::game::RunRefusal::kNone) {
        std::fprintf(stderr, "gatewarden: %s: cannot be watched: %s\n", path, gw::game::RefusalText(refusal));
        return 2;
    }
    OWatchProgram program(std::move(run));
    return RunBlockingHost(program);
}
