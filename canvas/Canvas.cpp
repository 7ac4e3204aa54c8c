// The set of canvases that exist, which every link to a canvas is tested against.
#include "canvas/Canvas.h"

#include <algorithm>

#include "canvas/EngineLock.h"

namespace {

// A handful of windows at most: a list searched from the front. Changed only under the engine lock.
std::vector<const OCanvas*>& LiveCanvases() {
    // Never destroyed: objects released by static destructors at the end of the process still look.
    static auto* live = new std::vector<const OCanvas*>;
    return *live;
}

}  // namespace

bool OCanvas::IsLive(const OCanvas* canvas) {
    if (!canvas) return false;
    // A thread holding the lock (every per-frame path) looks without taking it again.
    const auto look = [&] {
        const auto& live = LiveCanvases();
        return std::find(live.begin(), live.end(), canvas) != live.end();
    };
    if (HoldsEngineLock()) return look();
    OEngineLock engine;
    return look();
}

void OCanvas::JoinLiveSet() {
    OEngineLock engine;
    LiveCanvases().push_back(this);
}

void OCanvas::LeaveLiveSet() {
    OEngineLock engine;
    auto& live = LiveCanvases();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}
