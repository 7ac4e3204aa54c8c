// The window scale factor's choice and the pixel-block copy, on software surfaces.
#include "Scale.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using gw::sdl::BlitScaled;
using gw::sdl::ChooseScale;

// A case lists the two settings, null meaning unset, then the usable area and the factor expected
// for an 800 x 600 window.
TEST(Scale, FactorComesFromTheSettingThenTheDesktopScaleThenTheLargestThatFits) {
    struct Case {
        const char* gatewarden;
        const char* gdk;
        int usableW, usableH;
        int expected;
    };
    // A factor asked for is measured against the whole usable area, an automatic one against 90 %
    // of it. At 1600 x 1200 the setting "2" is therefore kept, although 90 % leaves 1440 x 1080,
    // too small for a doubled window. In the last case 90000 / 800 would allow 112, so the cap
    // decides.
    const Case cases[] = {
        {"2", nullptr, 1600, 1200, 2},  // asked for, and it fits the usable area exactly
        {"3", "2", 3840, 2160, 3},      // the program's own setting wins
        {" 1 ", "2", 3840, 2160, 1},       {"4", "2", 1920, 1200, 2},  // out of range: the desktop's scale
        {"two", nullptr, 2560, 1600, 2},                               // not a number: the largest that fits
        {"", "", 2560, 1600, 2},           {nullptr, "3", 2400, 1800, 3},
        {nullptr, "0", 1024, 768, 1},      {nullptr, nullptr, 1024, 768, 1},
        {nullptr, nullptr, 1920, 1080, 1},  // 1200 rows are more than 90 % of 1080
        {nullptr, nullptr, 2560, 1440, 2},  // 1200 of 1296
        {nullptr, nullptr, 2560, 1600, 2}, {nullptr, nullptr, 3840, 2160, 3},
        {nullptr, nullptr, 1777, 1333, 1},  // 1600 x 1200 in 1599.3 x 1199.7: no
        {nullptr, nullptr, 640, 480, 1},    // smaller than the window: still 1
        {nullptr, nullptr, 0, 0, 1},       {nullptr, nullptr, 100000, 100000, gw::sdl::kMaxAutoScale},
    };
    for (const Case& c : cases) {
        // Null settings print as "unset", which keeps them apart from empty ones in a failure
        // message.
        SCOPED_TRACE(testing::Message()
                     << (c.gatewarden ? c.gatewarden : "unset") << " / " << (c.gdk ? c.gdk : "unset") << " / "
                     << c.usableW << "x" << c.usableH);
        EXPECT_EQ(ChooseScale(c.gatewarden, c.gdk, SDL_Rect{0, 0, c.usableW, c.usableH}), c.expected);
    }
    // 1777 x 1333 is one short of 1778 x 1334, which takes 1600 x 1200 at 90 %.
    EXPECT_EQ(ChooseScale(nullptr, nullptr, SDL_Rect{0, 0, 1778, 1334}), 2);
}

TEST(Scale, AFactorAskedForThatDoesNotFitTheScreenIsLoweredToTheLargestThatFits) {
    struct Case {
        const char* gatewarden;
        const char* gdk;
        int usableW, usableH;
        // lowered is the factor asked for when it had to be reduced, and 0 when it was kept.
        int expected, lowered;
    };
    // For "3" on 1920 x 1200, 2400 x 1800 is too big and 1600 x 1200 fits exactly: the result is
    // 2, with 3 reported as lowered.
    const Case cases[] = {
        {"2", nullptr, 1280, 1024, 1, 2}, {nullptr, "2", 1920, 1080, 1, 2},  // 1200 rows do not fit in 1080
        {"3", nullptr, 1920, 1200, 2, 3}, {nullptr, "3", 2560, 1440, 2, 3},
        {"2", nullptr, 1600, 1199, 1, 2}, {"3", nullptr, 640, 480, 1, 3},  // not even 1 fits: 1
        {"2", nullptr, 1600, 1200, 2, 0}, {"1", nullptr, 640, 480, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.gatewarden ? c.gatewarden : "unset") << " / " << (c.gdk ? c.gdk : "unset") << " / "
                     << c.usableW << "x" << c.usableH);
        // Starts at a value no case expects, so the 0 for a kept factor must really be written by
        // the call.
        int lowered = -1;
        EXPECT_EQ(ChooseScale(c.gatewarden, c.gdk, SDL_Rect{0, 0, c.usableW, c.usableH}, &lowered),
                  c.expected);
        EXPECT_EQ(lowered, c.lowered);
    }
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The caller owns the surface through the pointer. A failed creation gives a null one, to be
// checked before use.
SurfacePtr MakeSurface(int w, int h, Uint32 format) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 0, format), &SDL_FreeSurface);
}

// Reads 2, 3 or 4 bytes into a zeroed value, so one helper serves all the formats here. Rows are
// found by pitch, which counts bytes and may include padding. The position is not checked and must
// lie inside the surface.
Uint32 PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 value = 0;
    SDL_memcpy(&value, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
               s->format->BytesPerPixel);
    return value;
}

TEST(Scale, EveryPixelBecomesABlockAtItsScaledPlaceAndNothingElseIsTouched) {
    for (Uint32 format :
         {Uint32{SDL_PIXELFORMAT_RGB888}, Uint32{SDL_PIXELFORMAT_RGB24}, Uint32{SDL_PIXELFORMAT_RGB565}}) {
        for (int k : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format) << " x" << k);
            SurfacePtr source = MakeSurface(10, 8, format);
            SurfacePtr target = MakeSurface(10 * k, 8 * k, format);
            ASSERT_TRUE(source && target);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x) {
                    const SDL_Rect one{x, y, 1, 1};
                    // Steps of 25 in red and 30 in green stay distinct in RGB565's 5 and 6 bits,
                    // so a pixel taken from the wrong column or row shows. The largest values, 225
                    // and 210, still fit a byte.
                    SDL_FillRect(source.get(), &one,
                                 SDL_MapRGB(source->format, static_cast<Uint8>(x * 25),
                                            static_cast<Uint8>(y * 30), 0x5A));
                }
            // Its blue differs from the source's 0x5A even in RGB565, so no copied pixel can pass
            // for an untouched one.
            const Uint32 untouched = SDL_MapRGB(target->format, 1, 2, 3);
            SDL_FillRect(target.get(), nullptr, untouched);
            // Part of the picture, reaching past the source's right edge.
            const SDL_Rect done = BlitScaled(source.get(), SDL_Rect{3, 2, 20, 4}, target.get(), k);
            // The returned rectangle is in target pixels. Source columns 3 to 9 remain of the 20
            // asked for, so at factor 3 it is 21 x 12 at (9, 6).
            EXPECT_EQ(done.x, 3 * k);
            EXPECT_EQ(done.y, 2 * k);
            EXPECT_EQ(done.w, 7 * k);
            EXPECT_EQ(done.h, 4 * k);
            for (int y = 0; y < 8 * k; ++y)
                for (int x = 0; x < 10 * k; ++x) {
                    // x needs no upper bound, because the clipped part ends at the target's own
                    // right edge.
                    const bool inside = x >= 3 * k && y >= 2 * k && y < 6 * k;
                    const Uint32 want = inside ? PixelAt(source.get(), x / k, y / k) : untouched;
                    ASSERT_EQ(PixelAt(target.get(), x, y), want) << x << ", " << y;
                }
        }
    }
}

TEST(Scale, BlocksAreClippedToTheTargetAndMismatchedFormatsCopyNothing) {
    SurfacePtr source = MakeSurface(10, 10, SDL_PIXELFORMAT_RGB888);
    SurfacePtr small = MakeSurface(15, 15, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(source.get(), nullptr, 0x00ABCDEF);
    SDL_FillRect(small.get(), nullptr, 0);
    // The full copy would be 20 x 20. The cut falls inside a block: target pixel 14 is the first
    // half of source pixel 7.
    const SDL_Rect done = BlitScaled(source.get(), SDL_Rect{0, 0, 10, 10}, small.get(), 2);
    EXPECT_EQ(done.w, 15);
    EXPECT_EQ(done.h, 15);
    // The mask drops the unused top byte of the 32-bit pixel.
    EXPECT_EQ(PixelAt(small.get(), 14, 14) & 0xFFFFFF, 0xABCDEFu);

    SurfacePtr other = MakeSurface(20, 20, SDL_PIXELFORMAT_RGB565);
    EXPECT_EQ(BlitScaled(source.get(), SDL_Rect{0, 0, 10, 10}, other.get(), 2).w, 0);
    EXPECT_EQ(BlitScaled(source.get(), SDL_Rect{-5, -5, 3, 3}, small.get(), 2).w, 0);  // outside the source
}

// The division must round down. Plain integer division turns -1 / 2 into 0, which would put a
// point just left of the window on its first pixel.
TEST(Scale, ScreenPositionsBecomeTheEnginePixelUnderThemAlsoLeftOfTheWindow) {
    const int cases[][3] = {{0, 2, 0},   {1, 2, 0}, {2, 2, 1},   {-1, 2, -1}, {-2, 2, -1},
                            {-3, 2, -2}, {5, 3, 1}, {-4, 3, -2}, {-7, 1, -7}};
    for (const auto& c : cases) EXPECT_EQ(gw::sdl::ToEngine(c[0], c[1]), c[2]) << c[0] << " at " << c[1];
}

}  // namespace
