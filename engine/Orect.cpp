// Pixel rounding and rectangle clamping shared by the redraw, the primitives and the drawable objects.
#include "engine/Orect.h"

#include <cmath>

int PixelRound(float value) {
    // Round to nearest; an exact half goes toward zero.
    const float magnitude = std::fabs(value);
    float whole = std::floor(magnitude);
    if (magnitude - whole > 0.5f) whole += 1.0f;
    return static_cast<int>(value < 0 ? -whole : whole);
}

void ClampRect(ORECT& r, float left, float top, float right, float bottom) {
    if (r.left < left) r.left = left;
    if (r.top < top) r.top = top;
    if (r.right > right) r.right = right;
    if (r.bottom > bottom) r.bottom = bottom;
}
