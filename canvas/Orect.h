// The float rectangle of window client pixels, and the rounding that turns float coordinates into pixels.
#pragma once

struct ORECT {
    float left = 0;
    float top = 0;
    float right = 0;   // exclusive
    float bottom = 0;  // exclusive

    // Also true when a coordinate is not a number.
    bool IsEmpty() const { return !(left < right && top < bottom); }
    bool Overlaps(const ORECT& o) const {
        return !(o.bottom <= top || right <= o.left || bottom <= o.top || o.right <= left);
    }
    bool operator==(const ORECT&) const = default;
};

namespace gw::canvas {

// Nearest whole number with halves rounded toward zero: 2.5 -> 2, 2.6 -> 3, -2.5 -> -2, -2.6 -> -3.
// Values beyond +-2^30 are held there and a value that is not a number gives 0, so the result is always
// a safe pixel coordinate. Inline and free of library calls: the redraw rounds every rectangle it
// notices, clears, draws and presents, several times per object per frame.
inline int PixelRound(float value) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (!(value == value)) return 0;
    if (value > kLimit) value = kLimit;
    if (value < -kLimit) value = -kLimit;
    const float magnitude = value < 0 ? -value : value;
    int whole = static_cast<int>(magnitude);  // truncation is the floor of a magnitude below 2^31
    if (magnitude - static_cast<float>(whole) > 0.5f) ++whole;
    return value < 0 ? -whole : whole;
}

// Truncation toward zero with the same safety: held within +-2^30, 0 for a value that is not a number.
inline int PixelTrunc(float value) {
    constexpr float kLimit = 1073741824.0f;  // 2^30
    if (!(value == value)) return 0;
    if (value > kLimit) value = kLimit;
    if (value < -kLimit) value = -kLimit;
    return static_cast<int>(value);
}

// Clamps r in place to the rectangle (left, top, right, bottom); the result may be empty.
void ClampRect(ORECT& r, float left, float top, float right, float bottom);

}  // namespace gw::canvas
