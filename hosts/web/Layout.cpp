// Page scale and pointer mapping: how the game's pixels sit on a page of any size.
#include <algorithm>
#include <cmath>

#include "Core.h"

namespace gw::web {

double PageScale(int viewW, int viewH, int contentW, int contentH, double devicePixelRatio) {
    if (viewW <= 0 || viewH <= 0 || contentW <= 0 || contentH <= 0) return 1.0;
    const double dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const double fit = std::min(double(viewW) / contentW, double(viewH) / contentH);
    // Whole device pixels per content pixel where that still fills 90 % of the room; the small
    // tolerances keep an exact fit whole despite rounding in the ratio the browser reports.
    const double devicePixels = std::floor(fit * dpr + 1e-9);
    if (devicePixels >= 1.0 && devicePixels / dpr >= 0.9 * fit - 1e-9) return devicePixels / dpr;
    return fit;
}

platform::Point PageToClient(double pageX, double pageY, double left, double top, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    const auto toPixel = [scale](double offset) {
        const double v = std::floor(offset / scale);
        return static_cast<int>(std::clamp(v, -1e9, 1e9));
    };
    return platform::Point{toPixel(pageX - left), toPixel(pageY - top)};
}

int PointerTrack::Translate(PointerAction action, int button, platform::Point at, platform::Event out[2]) {
    using platform::EventKind;
    int n = 0;
    const bool moved = !known_ || at.x != last_.x || at.y != last_.y;
    if (action == PointerAction::Move || moved) {
        out[n++] = MakeEvent(EventKind::MouseMove, 0, at.x, at.y);
        known_ = true;
        last_ = at;
    }
    if (action != PointerAction::Move && button != 0) {
        out[n++] = MakeEvent(action == PointerAction::Down ? EventKind::ButtonDown : EventKind::ButtonUp,
                             button, at.x, at.y);
    }
    return n;
}

int MouseButtonCode(int domButton) {
    switch (domButton) {
        case 0:
            return 1;
        case 1:
            return 4;
        case 2:
            return 2;
        default:
            return 0;
    }
}

}  // namespace gw::web
