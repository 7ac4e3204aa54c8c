// The dialog frame painter and the back buffer to surface converter.
#include "Surface.h"

#include <algorithm>
#include <cstring>

#include "platform/Simd.h"

namespace gw::sdl {
namespace {

struct Rgb {
    Uint8 r, g, b;
};

// The classic raised edge: outer light and dark shadow, inner highlight and shadow, then face.
constexpr Rgb kTopLeft[kDialogFrame] = {{0xC0, 0xC0, 0xC0}, {0xFF, 0xFF, 0xFF}, {0xC0, 0xC0, 0xC0}};
constexpr Rgb kBottomRight[kDialogFrame] = {{0x00, 0x00, 0x00}, {0x80, 0x80, 0x80}, {0xC0, 0xC0, 0xC0}};

void Fill(SDL_Surface* surface, int x, int y, int w, int h, Rgb c) {
    const SDL_Rect r{x, y, w, h};
    SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, c.r, c.g, c.b));
}

// True when every channel is 8 bits wide and byte aligned in a 32-bit pixel, so the fast loop applies.
bool IsByteAligned32(const SDL_PixelFormat* f) {
    if (f->BytesPerPixel != 4) return false;
    for (Uint32 mask : {f->Rmask, f->Gmask, f->Bmask}) {
        if (mask != 0xFFu && mask != 0xFF00u && mask != 0xFF0000u && mask != 0xFF000000u) return false;
    }
    return true;
}

}  // namespace

void DrawDialogFrame(SDL_Surface* surface) {
    if (surface == nullptr) return;
    const int w = surface->w;
    const int h = surface->h;
    for (int i = 0; i < kDialogFrame && 2 * i < w && 2 * i < h; ++i) {
        Fill(surface, i, i, w - 2 * i, 1, kTopLeft[i]);
        Fill(surface, i, i, 1, h - 2 * i, kTopLeft[i]);
        Fill(surface, i, h - 1 - i, w - 2 * i, 1, kBottomRight[i]);
        Fill(surface, w - 1 - i, i, 1, h - 2 * i, kBottomRight[i]);
    }
}

void ConvertRowToXrgb32(const std::uint8_t* in, std::uint32_t* out, int width, std::uint32_t alpha) {
    gw::platform::simd::SpreadPixels(in, out, width, alpha);
}

SDL_Rect CopyBackBufferRect(const BackBufferView& source, SDL_Rect rect, SDL_Surface* surface, int originX,
                            int originY) {
    SDL_Rect done{0, 0, 0, 0};
    if (surface == nullptr || source.pixels == nullptr) return done;
    // Clip in client coordinates: to the back buffer, then to the part of the surface the client covers.
    int left = std::max({rect.x, 0, -originX});
    int top = std::max({rect.y, 0, -originY});
    int right = std::min({rect.x + rect.w, source.width, surface->w - originX});
    int bottom = std::min({rect.y + rect.h, source.height, surface->h - originY});
    if (left >= right || top >= bottom) return done;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return done;
    const SDL_PixelFormat* format = surface->format;
    const int width = right - left;
    auto* base = static_cast<Uint8*>(surface->pixels);
    if (IsByteAligned32(format)) {
        const Uint32 alpha = format->Amask;  // opaque where the format has alpha
        // The word-wise row converter reads the bytes as little-endian words.
        const bool xrgb = SDL_BYTEORDER == SDL_LIL_ENDIAN && format->Rshift == 16 && format->Gshift == 8 &&
                          format->Bshift == 0;
        const int rShift = format->Rshift, gShift = format->Gshift, bShift = format->Bshift;
        for (int y = top; y < bottom; ++y) {
            const Uint8* in =
                source.pixels + static_cast<std::ptrdiff_t>(source.height - 1 - y) * source.stride + 3 * left;
            auto* out =
                reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(originY + y) * surface->pitch) +
                (originX + left);
            if (xrgb) {
                ConvertRowToXrgb32(in, out, width, alpha);
                continue;
            }
            for (int x = 0; x < width; ++x, in += 3)
                out[x] =
                    (Uint32{in[2]} << rShift) | (Uint32{in[1]} << gShift) | (Uint32{in[0]} << bShift) | alpha;
        }
    } else {
        for (int y = top; y < bottom; ++y) {
            const Uint8* in =
                source.pixels + static_cast<std::ptrdiff_t>(source.height - 1 - y) * source.stride + 3 * left;
            Uint8* out = base + static_cast<std::ptrdiff_t>(originY + y) * surface->pitch +
                         (originX + left) * format->BytesPerPixel;
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_BGR24, in, 3 * width, format->format, out,
                              surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_Rect{originX + left, originY + top, width, bottom - top};
}

}  // namespace gw::sdl
