// The dialog frame painter and the back buffer to surface converter.
#include "Surface.h"

#include <algorithm>
#include <cstring>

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

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels at a time where the processor can shuffle bytes (nearly every x86 processor): each
// 16-byte read holds four pixels in its first 12 bytes, which one byte shuffle spreads over four words
// with a zero fourth byte. Rows of 16 pixels or more are done whole: the last block ends at the row's
// end, overlapping the one before, and its last four pixels are read through a copy so that no read
// passes the row. Returns the pixels converted (0 for shorter rows).
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
typedef std::uint32_t Words4 __attribute__((vector_size(16)));

__attribute__((target("ssse3"))) inline void SpreadFour(const Bytes16& packed, std::uint32_t* out,
                                                        const Words4& alphas) {
    const Bytes16 zero = {};
    const Bytes16 spread =
        __builtin_shufflevector(packed, zero, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
    Words4 words;
    std::memcpy(&words, &spread, 16);
    words |= alphas;
    std::memcpy(out, &words, 16);
}

__attribute__((target("ssse3"))) int ConvertBlocksWithShuffles(const std::uint8_t* in, std::uint32_t* out,
                                                               int width, std::uint32_t alpha) {
    if (width < 16) return 0;
    const Words4 alphas = {alpha, alpha, alpha, alpha};
    Bytes16 packed;
    // Whole blocks while their reads (4 bytes past each block) stay inside the row.
    int x = 0;
    for (; x + 18 <= width; x += 16)
        for (int k = 0; k < 4; ++k) {
            std::memcpy(&packed, in + 3 * x + 12 * k, 16);
            SpreadFour(packed, out + x + 4 * k, alphas);
        }
    if (x == width) return width;
    // The pixel that may lie between the blocks so far and the last block (a row of 17, 33, ...).
    for (; x < width - 16; ++x) {
        const std::uint8_t* p = in + 3 * x;
        out[x] = (std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]) | alpha;
    }
    x = width - 16;
    for (int k = 0; k < 3; ++k) {
        std::memcpy(&packed, in + 3 * x + 12 * k, 16);
        SpreadFour(packed, out + x + 4 * k, alphas);
    }
    packed = Bytes16{};
    std::memcpy(&packed, in + 3 * x + 36, 12);
    SpreadFour(packed, out + x + 12, alphas);
    return width;
}

bool CanShuffleBytes() {
    static const bool can = __builtin_cpu_supports("ssse3");
    return can;
}
#endif

void ConvertRowToXrgb32(const std::uint8_t* in, std::uint32_t* out, int width, std::uint32_t alpha) {
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (CanShuffleBytes()) {
        x = ConvertBlocksWithShuffles(in, out, width, alpha);
        in += 3 * x;
    }
#endif
    // Four pixels are three whole little-endian words, b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3, and
    // become four words by shifts and masks.
    for (; x + 4 <= width; x += 4, in += 12) {
        std::uint32_t w0, w1, w2;
        std::memcpy(&w0, in, 4);
        std::memcpy(&w1, in + 4, 4);
        std::memcpy(&w2, in + 8, 4);
        out[x] = (w0 & 0xFFFFFFu) | alpha;
        out[x + 1] = (w0 >> 24 | (w1 & 0xFFFFu) << 8) | alpha;
        out[x + 2] = (w1 >> 16 | (w2 & 0xFFu) << 16) | alpha;
        out[x + 3] = (w2 >> 8) | alpha;
    }
    for (; x < width; ++x, in += 3)
        out[x] = (std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0]) | alpha;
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
