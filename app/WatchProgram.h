// The watch program: a recorded run shown in the game window (`gatewarden --watch FILE` on the desktops,
// `index.html?watch=ADDRESS` in the browser), ended by Escape or closing the window.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Program.h"
#include "rules/Run.h"

namespace gw::game {
class WatchWindow;
}  // namespace gw::game

namespace gw::app {

class WatchProgram final : public gw::engine::Program {
public:
    explicit WatchProgram(gw::rules::RecordedRun run);

    // Opens the watch window. False when it cannot be made (exit code 1; also for a run recorded with
    // other sprites or another window size, said on standard error) or has no system window (2).
    bool Begin() override;
    // Disposes of the window once it asks to close; its end posts the quit.
    bool AfterEvent() override;
    int Finish(int quitCode) override;

    // The line printed when the run has played to its end, as `gwsim --replay` gives it (without the
    // file's values).
    static std::string OutcomeLine(const gw::game::WatchWindow& window);

private:
    bool End(int code);

    gw::rules::RecordedRun run_;
    gw::game::WatchWindow* window_ = nullptr;
};

// Reads a run file's bytes for watching; false with the reason on standard error ("gatewarden: NAME: ...").
bool ReadRunToWatch(const std::string& name, const std::string& bytes, gw::rules::RecordedRun& run);

}  // namespace gw::app
