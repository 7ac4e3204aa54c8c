// Sprite sizes of the standard skin: what the art generator draws and what headless play simulates.
#pragma once

namespace gw::rules::skin {

struct Size {
    int width;
    int height;
};

// The playfield these sizes are made for: 780 x 480 (a client width of 794).
inline constexpr int kFieldWidth = 780;
inline constexpr int kFieldHeight = 480;

// Bars of variant k span 1/k of the playfield, 10 pixels thick.
inline constexpr int kBarThickness = 10;
// Holes are 14 pixels across so that they cover the bar they sit on.
inline constexpr int kHoleThickness = 14;
inline constexpr int kHoleLengths[3] = {64, 56, 48};
inline constexpr Size kAtom = {20, 20};

// variant is 1, 2 or 3.
constexpr Size VerticalBar(int variant) { return {kBarThickness, kFieldHeight / variant}; }
constexpr Size HorizontalBar(int variant) { return {kFieldWidth / variant, kBarThickness}; }
constexpr Size VerticalHole(int variant) { return {kHoleThickness, kHoleLengths[variant - 1]}; }
constexpr Size HorizontalHole(int variant) { return {kHoleLengths[variant - 1], kHoleThickness}; }

}  // namespace gw::rules::skin
