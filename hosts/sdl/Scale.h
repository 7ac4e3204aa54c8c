// Whole-number window scaling: each engine pixel shown as a k x k block, and screen positions mapped back.
#pragma once

#include <SDL.h>

namespace gw::sdl {

// The outer size of the largest window the game makes (the game window); the automatic factor is the
// largest at which it still fits.
inline constexpr int kLargestWindowWidth = 800;
inline constexpr int kLargestWindowHeight = 600;
// The window may take this share of the display's usable area on each axis.
inline constexpr double kScreenShare = 0.9;
// The largest factor the automatic choice picks.
inline constexpr int kMaxAutoScale = 8;

// The factor for the given settings: `gatewardenScale` ("1", "2" or "3") when it is one of those, else
// `gdkScale` when it is a whole number from 1 to 3, else the largest whole factor at which an 800 x 600
// window fits in 90 % of `usable` (at least 1). Null strings stand for unset variables. A factor asked
// for at which the 800 x 600 window does not fit in `usable` is lowered to the largest that fits (at
// least 1); `lowered`, when given, receives the factor asked for then, and 0 otherwise.
int ChooseScale(const char* gatewardenScale, const char* gdkScale, const SDL_Rect& usable,
                int* lowered = nullptr);

// The factor this process uses: decided once, from GATEWARDEN_SCALE, GDK_SCALE and the first display's
// usable area, when SDL video starts (DecideScale, which says on standard error when it lowered the
// factor asked for); 1 before that.
int Scale();
void DecideScale();

// A screen or window coordinate in engine pixels at factor k (rounded down, also for negative values),
// and back; without k, at this process's factor.
inline int ToEngine(int screen, int k) { return screen >= 0 ? screen / k : -((-screen + k - 1) / k); }
inline int ToEngine(int screen) { return ToEngine(screen, Scale()); }
inline int ToScreen(int engine) { return engine * Scale(); }

// Copies `from` (a rectangle of `source`, in engine pixels) onto `target` with every pixel as a k x k
// block at k times its position; both surfaces must have the same pixel format. Returns the rectangle
// written on `target` (clipped to it; w = h = 0 when nothing was).
SDL_Rect BlitScaled(SDL_Surface* source, SDL_Rect from, SDL_Surface* target, int k);

}  // namespace gw::sdl
