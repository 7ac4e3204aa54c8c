// The float rectangle of window client pixels, and the rounding that turns float coordinates into pixels.
#pragma once

struct ORECT {
    float left = 0;
    float top = 0;
    float right = 0;  // exclusive
    float bottom = 0; // exclusive

    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool Overlaps(const ORECT& o) const {
        return !(o.bottom <= top || right <= o.left || bottom <= o.top || o.right <= left);
    }
    bool operator==(const ORECT&) const = default;
};

// Nearest whole number with halves rounded toward zero: 2.5 -> 2, 2.6 -> 3, -2.5 -> -2, -2.6 -> -3.
int PixelRound(float value);

// Clamps r in place to the rectangle (left, top, right, bottom); the result may be empty.
void ClampRect(ORECT& r, float left, float top, float right, float bottom);
