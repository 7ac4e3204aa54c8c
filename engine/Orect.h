// The float rectangle of window client pixels, and the rounding that turns float coordinates into pixels.
#pragma once

struct ORECT {
    float left = 0;
    float top = 0;
    float right = 0;  // exclusive
    float bottom = 0; // exclusive

    // Also true when a coordinate is not a number.
    bool IsEmpty() const { return !(left < right && top < bottom); }
    bool Overlaps(const ORECT& o) const {
        return !(o.bottom <= top || right <= o.left || bottom <= o.top || o.right <= left);
    }
    bool operator==(const ORECT&) const = default;
};

// Nearest whole number with halves rounded toward zero: 2.5 -> 2, 2.6 -> 3, -2.5 -> -2, -2.6 -> -3.
// Values beyond +-2^30 are held there and a value that is not a number gives 0, so the result is always
// a safe pixel coordinate.
int PixelRound(float value);

// Truncation toward zero with the same safety: held within +-2^30, 0 for a value that is not a number.
int PixelTrunc(float value);

// Clamps r in place to the rectangle (left, top, right, bottom); the result may be empty.
void ClampRect(ORECT& r, float left, float top, float right, float bottom);
