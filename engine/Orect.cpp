// Pixel rounding and rectangle clamping shared by the redraw, the primitives and the drawable objects.
#include "engine/Orect.h"

#include <cmath>

int PixelRound(float value) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (std::isnan(value)) return 0;
    value = std::fmin(std::fmax(value, -kLimit), kLimit);
    // Round to nearest; an exact half goes toward zero.
    const float magnitude = std::fabs(value);
    float whole = std::floor(magnitude);
    if (magnitude - whole > 0.5f) whole += 1.0f;
    return static_cast<int>(value < 0 ? -whole : whole);
}

int PixelTrunc(float value) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::fmin(std::fmax(value, -kLimit), kLimit));
}

void ClampRect(ORECT& r, float left, float top, float right, float bottom) {
    if (r.left < left) r.left = left;
    if (r.top < top) r.top = top;
    if (r.right > right) r.right = right;
    if (r.bottom > bottom) r.bottom = bottom;
}
