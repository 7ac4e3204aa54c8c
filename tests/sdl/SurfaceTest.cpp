// The dialog frame and the back buffer copy, checked pixel by pixel on software surfaces.
#include "Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using gw::sdl::BackBufferView;
using gw::sdl::CopyBackBufferRect;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr MakeSurface(int w, int h, Uint32 format) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format), &SDL_FreeSurface);
}

Uint32 RgbAt(SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 value = 0;
    SDL_memcpy(&value, p, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

// A bottom-up 24-bit buffer whose pixel (x, y) has red x, green y and blue 0x5A.
struct Buffer {
    int width, height, stride;
    std::vector<std::uint8_t> bytes;
    Buffer(int w, int h)
        : width(w),
          height(h),
          stride(((24 * w + 31) & ~31) / 8),
          bytes(static_cast<std::size_t>(stride * h), 0xEE) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &bytes[static_cast<std::size_t>((h - 1 - y) * stride + 3 * x)];
                p[0] = 0x5A, p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x);
            }
    }
    BackBufferView View() const { return {bytes.data(), width, height, stride}; }
};

Uint32 Expected(int x, int y) { return (Uint32(x) << 16) | (Uint32(y) << 8) | 0x5A; }

TEST(DialogFrame, RaisedEdgesAroundAnUntouchedInside) {
    auto s = MakeSurface(20, 10, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 1, 2, 3));
    gw::sdl::DrawDialogFrame(s.get());
    EXPECT_EQ(RgbAt(s.get(), 5, 0), 0xC0C0C0u);  // outer light, top
    EXPECT_EQ(RgbAt(s.get(), 5, 1), 0xFFFFFFu);  // inner highlight
    EXPECT_EQ(RgbAt(s.get(), 5, 2), 0xC0C0C0u);  // face
    EXPECT_EQ(RgbAt(s.get(), 5, 9), 0x000000u);  // outer shadow, bottom
    EXPECT_EQ(RgbAt(s.get(), 5, 8), 0x808080u);
    EXPECT_EQ(RgbAt(s.get(), 19, 5), 0x000000u);  // right edge
    EXPECT_EQ(RgbAt(s.get(), 1, 5), 0xFFFFFFu);   // left edge
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 17; ++x) ASSERT_EQ(RgbAt(s.get(), x, y), 0x010203u) << x << "," << y;
}

TEST(DialogFrame, TinySurfacesAreSafe) {
    auto s = MakeSurface(1, 1, SDL_PIXELFORMAT_RGB888);
    gw::sdl::DrawDialogFrame(s.get());
    gw::sdl::DrawDialogFrame(nullptr);
}

// The copy must flip the bottom-up rows and convert on every surface format, fast path or not.
TEST(CopyBackBuffer, RectangleLandsAtTheClientOriginInEveryFormat) {
    const Buffer buffer(40, 30);
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                          SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24}) {
        auto s = MakeSurface(46, 36, format);
        SDL_FillRect(s.get(), nullptr, 0);
        const SDL_Rect done = CopyBackBufferRect(buffer.View(), SDL_Rect{5, 7, 10, 4}, s.get(), 3, 3);
        EXPECT_EQ(done.x, 8);
        EXPECT_EQ(done.y, 10);
        EXPECT_EQ(done.w, 10);
        EXPECT_EQ(done.h, 4);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 5 && x < 15 && y >= 7 && y < 11;
                ASSERT_EQ(RgbAt(s.get(), x + 3, y + 3), inside ? Expected(x, y) : 0u)
                    << SDL_GetPixelFormatName(format) << " at " << x << "," << y;
            }
    }
}

TEST(CopyBackBuffer, ClipsToBufferAndSurface) {
    const Buffer buffer(40, 30);
    auto s = MakeSurface(20, 20, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(s.get(), nullptr, 0);
    // Starts left of the buffer and runs past the surface's right and bottom edges.
    const SDL_Rect done = CopyBackBufferRect(buffer.View(), SDL_Rect{-5, 10, 100, 100}, s.get(), 3, 3);
    EXPECT_EQ(done.x, 3);
    EXPECT_EQ(done.y, 13);
    EXPECT_EQ(done.w, 17);
    EXPECT_EQ(done.h, 7);
    EXPECT_EQ(RgbAt(s.get(), 3, 13), Expected(0, 10));
    EXPECT_EQ(RgbAt(s.get(), 19, 19), Expected(16, 16));
    EXPECT_EQ(RgbAt(s.get(), 2, 13), 0u);
    EXPECT_EQ(RgbAt(s.get(), 5, 12), 0u);

    for (SDL_Rect outside :
         {SDL_Rect{40, 0, 5, 5}, SDL_Rect{0, 0, 0, 5}, SDL_Rect{-10, -10, 5, 5}, SDL_Rect{17, 0, 5, 5}}) {
        EXPECT_EQ(CopyBackBufferRect(buffer.View(), outside, s.get(), 3, 3).w, 0);
    }
    EXPECT_EQ(CopyBackBufferRect(BackBufferView{}, SDL_Rect{0, 0, 5, 5}, s.get(), 0, 0).w, 0);
}

// The reference conversion: channel by channel through the format's shifts, as the copy once did.
void ReferenceCopy(const Buffer& buffer, SDL_Rect r, SDL_Surface* s, int originX, int originY) {
    const SDL_PixelFormat* f = s->format;
    for (int y = std::max({r.y, 0, -originY}); y < std::min({r.y + r.h, buffer.height, s->h - originY}); ++y)
        for (int x = std::max({r.x, 0, -originX}); x < std::min({r.x + r.w, buffer.width, s->w - originX});
             ++x) {
            const std::uint8_t* in =
                &buffer.bytes[static_cast<std::size_t>((buffer.height - 1 - y) * buffer.stride + 3 * x)];
            const Uint32 value = (Uint32{in[2]} << f->Rshift) | (Uint32{in[1]} << f->Gshift) |
                                 (Uint32{in[0]} << f->Bshift) | f->Amask;
            SDL_memcpy(static_cast<Uint8*>(s->pixels) + (originY + y) * s->pitch + (originX + x) * 4, &value,
                       4);
        }
}

// Random rectangles of every width around the converter's blocks of 16 pixels, clipped at every edge,
// into 32-bit surfaces with and without alpha and in both channel orders: the surface must come out
// byte for byte as the reference conversion leaves it.
TEST(CopyBackBuffer, MatchesTheReferenceConversionOverRandomRectangles) {
    Buffer buffer(70, 40);
    std::uint32_t seed = 5;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    for (std::uint8_t& b : buffer.bytes) b = static_cast<std::uint8_t>(next(256));
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                          SDL_PIXELFORMAT_RGBA8888}) {
        auto fast = MakeSurface(76, 46, format), reference = MakeSurface(76, 46, format);
        ASSERT_EQ(fast->pitch, reference->pitch);
        const std::size_t bytes = static_cast<std::size_t>(fast->pitch) * fast->h;
        for (int round = 0; round < 400; ++round) {
            for (std::size_t i = 0; i < bytes; ++i)
                static_cast<Uint8*>(fast->pixels)[i] = static_cast<Uint8*>(reference->pixels)[i] =
                    static_cast<Uint8>(next(256));
            const SDL_Rect r{next(80) - 5, next(50) - 5, next(75), next(45)};
            const int originX = next(8) - 1, originY = next(8) - 1;
            CopyBackBufferRect(buffer.View(), r, fast.get(), originX, originY);
            ReferenceCopy(buffer, r, reference.get(), originX, originY);
            ASSERT_EQ(SDL_memcmp(fast->pixels, reference->pixels, bytes), 0)
                << SDL_GetPixelFormatName(format) << " rect " << r.x << "," << r.y << " " << r.w << "x" << r.h
                << " origin " << originX << "," << originY;
        }
    }
}

}  // namespace
