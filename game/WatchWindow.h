// The watch window: the game window playing a recorded run at its own speed, the recorded pointer shown
// as a small marker, every input ignored but Escape and closing, nothing saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/Game.h"
#include "rules/Run.h"

class OBitmap;

namespace gw::game {

class WatchWindow final : public OGameWindow {
public:
    static constexpr int kEscape = 0x1B;

    explicit WatchWindow(gw::rules::RecordedRun run);

    // The game window's creation without progress, then the run's level started from its header.
    // False (error code 2) also when the run was recorded with other sprite sizes or another window
    // width than this window has (it would play differently here).
    bool Create() override;
    // Feeds the rules every input whose time has come since the first tick (the engine's frames at the
    // recorded clock), and redraws.
    void Tick(std::uint32_t now) override;
    // Input is ignored; Escape ends the watch.
    void MouseMoved(int x, int y) override;
    void KeyDown(int code, int x, int y) override;
    void Command(gw::engine::WindowControl* source, std::uint16_t event) override;
    // A close from outside ends the watch, saving nothing.
    void QueryClose(bool& allow) override;

    // Every input of the run has been played; the window keeps showing where the run ended.
    bool Done() const { return done_; }
    // Called once when Done becomes true (on the frame thread, under the engine lock).
    std::function<void(const WatchWindow&)> onDone;
    const gw::rules::RecordedRun& Run() const { return run_; }
    const OBitmap* Marker() const { return marker_; }

private:
    void Feed(const gw::rules::RunInput& input);
    void PlaceMarker(int x, int y);

    gw::rules::RecordedRun run_;
    OBitmap* marker_ = nullptr;
    std::size_t next_ = 0;
    bool clockSet_ = false;
    std::uint32_t start_ = 0;
    bool done_ = false;
};

}  // namespace gw::game
