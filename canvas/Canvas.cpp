// The set of canvases that exist, which every link to a canvas is tested against.
#include "canvas/Canvas.h"

#include <algorithm>

#include "canvas/EngineLock.h"

namespace gw::canvas {

namespace {

// A handful of windows at most: a list searched from the front. Changed only under the engine lock.
std::vector<const Canvas*>& LiveCanvases() {
    // Never destroyed: objects released by static destructors at the end of the process still look.
    static auto* live = new std::vector<const Canvas*>;
    return *live;
}

}  // namespace

bool Canvas::IsLive(const Canvas* canvas) {
    if (!canvas) return false;
    // A thread holding the lock (every per-frame path) looks without taking it again.
    const auto look = [&] {
        const auto& live = LiveCanvases();
        return std::find(live.begin(), live.end(), canvas) != live.end();
    };
    if (HoldsEngineLock()) return look();
    EngineLock engine;
    return look();
}

void Canvas::JoinLiveSet() {
    EngineLock engine;
    LiveCanvases().push_back(this);
}

void Canvas::LeaveLiveSet() {
    EngineLock engine;
    auto& live = LiveCanvases();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

}  // namespace gw::canvas
