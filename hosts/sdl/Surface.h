// Pixel work on SDL surfaces: the emulated dialog frame and copying back-buffer rectangles into a surface.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace gw::sdl {

// Width of the raised frame drawn around a borderless dialog window: the client area is the outer
// size less twice this on each axis (800 x 600 outside, 794 x 594 inside).
inline constexpr int kDialogFrame = 3;

// A read-only view of an engine back buffer: 24 bits per pixel, bytes blue, green, red, rows padded
// to the stride and stored bottom-up.
struct BackBufferView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Draws the 3-pixel raised frame (light edges top and left, shadows bottom and right) on the outer
// border of the surface; the inside is left untouched.
void DrawDialogFrame(SDL_Surface* surface);

// Converts one row of `width` back-buffer pixels (bytes blue, green, red) into 32-bit pixels with red in
// bits 16-23, green in 8-15 and blue in 0-7, or-ed with `alpha`: the window surfaces' usual format.
void ConvertRowToXrgb32(const std::uint8_t* in, std::uint32_t* out, int width, std::uint32_t alpha);

// Copies the client rectangle `rect` of the back buffer into the surface with the client origin at
// (originX, originY), converting to the surface's pixel format. The rectangle is clipped to the back
// buffer and to the surface's area right and below the origin; returns the rectangle actually written,
// in surface coordinates (empty, w = h = 0, when nothing was).
SDL_Rect CopyBackBufferRect(const BackBufferView& source, SDL_Rect rect, SDL_Surface* surface, int originX,
                            int originY);

}  // namespace gw::sdl
