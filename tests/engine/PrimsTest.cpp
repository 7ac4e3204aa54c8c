// Pixel and text primitives: clearing, bitmap clipping, every blit depth with key colour and blending, text.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "EngineTest.h"
#include "platform/RowCopy.h"

using enginetest::BufferPixel;
using enginetest::EngineTest;

namespace {

// ---- The blitter on small raw buffers ----

// One row of 24-bit pixels given as 0x00RRGGBB, padded with `pad` sentinel bytes.
std::vector<std::uint8_t> Row24(std::initializer_list<std::uint32_t> rgb, std::uint8_t pad = 0xEE) {
    std::vector<std::uint8_t> row;
    for (std::uint32_t v : rgb) {
        row.push_back(v & 0xFF);
        row.push_back((v >> 8) & 0xFF);
        row.push_back((v >> 16) & 0xFF);
    }
    while (row.size() % 4) row.push_back(pad);
    return row;
}

std::uint32_t At24(const std::vector<std::uint8_t>& row, int x) {
    return static_cast<std::uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
}

struct BlendCase {
    std::uint32_t src, dst;
    std::uint16_t level;
    std::uint32_t expected;
};

TEST(Blit24, CopiesBlendsAndSkipsTheKey) {
    const BlendCase cases[] = {
        {0x102030, 0xFFFFFF, 0, 0x102030},    // level 0 copies
        {0x000000, 0xFFFFFF, 128, 0x7F7F7F},  // 0 + floor(128 * 255 / 256)
        {0xFFFFFF, 0x000000, 128, 0x7F7F7F},  // 255 + floor(-32640 / 256) = 255 - 128
        {0xFFFFFF, 0x000000, 255, 0x000000},  // 255 + floor(-65025 / 256) = 255 - 255
        {0x00FF00, 0xFF0000, 300, 0xFF0000},  // levels above 256 count as 256: the background
    };
    for (const BlendCase& c : cases) {
        auto src = Row24({c.src});
        auto dst = Row24({c.dst});
        Blit(dst.data(), src.data(), 0, 0, 1, 1, 0, 0, 1, 1, 4, 4, c.level, 0xABCDEF, 24);
        EXPECT_EQ(At24(dst, 0), c.expected) << "level " << c.level << " src " << std::hex << c.src;
        EXPECT_EQ(dst[3], 0xEE) << "the row padding is never written";
    }
    for (std::uint16_t level : {0, 128, 255}) {
        auto src = Row24({0xABCDEF, 0x111111});
        auto dst = Row24({0x222222, 0x222222});
        Blit(dst.data(), src.data(), 0, 0, 2, 1, 0, 0, 2, 1, 8, 8, level, 0xABCDEF, 24);
        EXPECT_EQ(At24(dst, 0), 0x222222u) << "the key pixel leaves the destination at level " << level;
    }
}

TEST(Blit32, WritesOnlyTheColourBytesAndKeysOnTheLow24Bits) {
    std::uint8_t src[8] = {0x10, 0x20, 0x30, 0x99, 0xEF, 0xCD, 0xAB, 0x77};  // second pixel = key
    std::uint8_t dst[8] = {1, 2, 3, 0x44, 5, 6, 7, 0x55};
    Blit(dst, src, 0, 0, 2, 1, 0, 0, 2, 1, 8, 8, 0, 0xABCDEF, 32);
    const std::uint8_t expected[8] = {0x10, 0x20, 0x30, 0x44, 5, 6, 7, 0x55};
    EXPECT_EQ(std::memcmp(dst, expected, 8), 0);

    // Blending works on the three colour bytes alone.
    std::uint8_t white[4] = {255, 255, 255, 0x12}, black[4] = {0, 0, 0, 0x34};
    Blit(black, white, 0, 0, 1, 1, 0, 0, 1, 1, 4, 4, 128, 0x1000000, 32);
    const std::uint8_t blended[4] = {127, 127, 127, 0x34};
    EXPECT_EQ(std::memcmp(black, blended, 4), 0);
}

std::uint16_t Pack16(int r, int g, int b) { return static_cast<std::uint16_t>(r << 11 | g << 5 | b); }
std::uint16_t Pack15(int r, int g, int b) { return static_cast<std::uint16_t>(r << 10 | g << 5 | b); }

TEST(Blit16, HandlesOddWidthsAndBlendsEachChannel) {
    // Width 3: the first pixel alone, then a pair whose first half is the key.
    const std::uint16_t key = Pack16(1, 2, 3);
    std::array<std::uint16_t, 4> src{Pack16(31, 63, 31), key, Pack16(10, 20, 30), 0};
    std::array<std::uint16_t, 4> dst{0, 0x1234, 0, 0xBEEF};
    Blit(reinterpret_cast<std::uint8_t*>(dst.data()), reinterpret_cast<const std::uint8_t*>(src.data()), 0, 0,
         3, 1, 0, 0, 3, 1, 8, 8, 0, key, 16);
    EXPECT_EQ(dst[0], Pack16(31, 63, 31));
    EXPECT_EQ(dst[1], 0x1234);  // key: unchanged
    EXPECT_EQ(dst[2], Pack16(10, 20, 30));
    EXPECT_EQ(dst[3], 0xBEEF);  // beyond the row's pixels

    // Level 128 over black: each channel halves, rounded down (31 -> 15, 63 -> 31).
    std::uint16_t s = Pack16(31, 63, 31), d = 0;
    Blit(reinterpret_cast<std::uint8_t*>(&d), reinterpret_cast<const std::uint8_t*>(&s), 0, 0, 1, 1, 0, 0, 1,
         1, 4, 4, 128, 0, 16);
    EXPECT_EQ(d, Pack16(15, 31, 15));
}

TEST(Blit15, BlendedPixelsLoseTheSpareBitCopiedOnesKeepIt) {
    const std::uint16_t src = static_cast<std::uint16_t>(0x8000 | Pack15(31, 31, 31));
    std::uint16_t copied = 0, blended = 0;
    Blit(reinterpret_cast<std::uint8_t*>(&copied), reinterpret_cast<const std::uint8_t*>(&src), 0, 0, 1, 1, 0,
         0, 1, 1, 4, 4, 0, 0, 15);
    Blit(reinterpret_cast<std::uint8_t*>(&blended), reinterpret_cast<const std::uint8_t*>(&src), 0, 0, 1, 1,
         0, 0, 1, 1, 4, 4, 128, 0, 15);
    EXPECT_EQ(copied, src);
    EXPECT_EQ(blended, Pack15(15, 15, 15));

    // Two pixels, the second the key: only the first is drawn.
    const std::uint16_t key = Pack15(0, 31, 0);
    std::uint16_t pair[2] = {Pack15(3, 4, 5), key}, under[2] = {7, 7};
    Blit(reinterpret_cast<std::uint8_t*>(under), reinterpret_cast<const std::uint8_t*>(pair), 0, 0, 2, 1, 0,
         0, 2, 1, 4, 4, 0, key, 15);
    EXPECT_EQ(under[0], Pack15(3, 4, 5));
    EXPECT_EQ(under[1], 7);
}

// The rule of every member, pixel by pixel: key pixels skipped, level 0 copies, else each channel
// becomes s + floor(level * (d - s) / 256), with bit 15 of a blended 15-bit pixel 0.
std::uint16_t ReferenceWord(std::uint16_t s, std::uint16_t d, int level, std::uint32_t key, int greenBits) {
    if (s == key) return d;
    if (level == 0) return s;
    const int redShift = 5 + greenBits, greenMask = (1 << greenBits) - 1;
    auto blend = [&](int sc, int dc) {
        const int diff = level * (dc - sc);
        return sc + (diff >= 0 ? diff / 256 : -((-diff + 255) / 256));
    };
    return static_cast<std::uint16_t>(blend(s & 31, d & 31) |
                                      blend((s >> 5) & greenMask, (d >> 5) & greenMask) << 5 |
                                      blend((s >> redShift) & 31, (d >> redShift) & 31) << redShift);
}

TEST(Blit16And15, PairwiseBlitMatchesThePixelRule) {
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int bits : {15, 16}) {
        for (int round = 0; round < 200; ++round) {
            const int width = 1 + next() % 7, rows = 1 + next() % 3;
            const std::uint16_t level = static_cast<std::uint16_t>(next() % 3 == 0 ? 0 : next() % 257);
            const std::uint32_t stride = 2 * 8;
            std::vector<std::uint16_t> src(8 * rows), dst(8 * rows);
            for (auto& v : src) v = static_cast<std::uint16_t>(next() >> 8);
            for (auto& v : dst) v = static_cast<std::uint16_t>(next() >> 8);
            const std::uint32_t key = src[next() % src.size()];  // some pixels are the key
            std::vector<std::uint16_t> expected = dst;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width; ++x)
                    expected[8 * y + x] = ReferenceWord(src[8 * y + x], dst[8 * y + x],
                                                        std::min<int>(level, 256), key, bits == 16 ? 6 : 5);
            Blit(reinterpret_cast<std::uint8_t*>(dst.data()),
                 reinterpret_cast<const std::uint8_t*>(src.data()), 0, 0, width, rows, 0, 0, width, rows,
                 stride, stride, level, key, static_cast<std::uint16_t>(bits));
            ASSERT_EQ(dst, expected) << bits << " bits, width " << width << ", level " << level;
        }
    }
}

TEST(Blit, OtherDepthsDrawNothing) {
    std::uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
    for (std::uint16_t bits : {0, 8, 17, 31, 48}) {
        Blit(dst, src, 0, 0, 1, 1, 0, 0, 1, 1, 4, 4, 0, 0xFFFFFFFF, bits);
        EXPECT_EQ(dst[0], 9) << bits;
    }
}

// ---- Primitives on a window's back buffer ----

TEST_F(EngineTest, ClearRectClampsInPlaceAndRoundsHalvesTowardZero) {
    OWindow* window = MakeWindow(100, 100, nullptr, 0x0000FF);  // red background
    std::memset(window->pixels, 0, window->bufferHeader.sizeImage);
    ORECT r{-5, -5, 10.5f, 3};
    ClearRect(window, r);
    EXPECT_EQ(r, (ORECT{0, 0, 10.5f, 3}));
    EXPECT_EQ(BufferPixel(window, 0, 0), 0xFF0000u);
    EXPECT_EQ(BufferPixel(window, 9, 2), 0xFF0000u);
    EXPECT_EQ(BufferPixel(window, 10, 0), 0u);  // 10.5 rounds to 10
    EXPECT_EQ(BufferPixel(window, 0, 3), 0u);

    ORECT outside{2000, 10, 3000, 20};  // beyond the buffer: nothing, no stray write
    ClearRect(window, outside);
    EXPECT_EQ(BufferPixel(window, 1023, 10), 0u);
}

// A w x h 24-bit bitmap whose pixel (x, y) is 0x00xxyy00 + 1, stored bottom-up or top-down.
struct TestBitmap {
    gw::canvas::BitmapHeader header;
    std::vector<std::uint8_t> pixels;
    TestBitmap(int w, int h, bool bottomUp) {
        header.width = w;
        header.height = bottomUp ? h : -h;
        const int stride = ((24 * w + 31) & ~31) / 8;
        pixels.assign(static_cast<std::size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int row = bottomUp ? h - 1 - y : y;
                std::uint8_t* p = &pixels[static_cast<std::size_t>(row) * stride + 3 * x];
                p[0] = 1, p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x);
            }
    }
    static std::uint32_t Expected(int x, int y) { return static_cast<std::uint32_t>(x) << 16 | y << 8 | 1; }
};

TEST_F(EngineTest, DrawBitmapClipsToTheBufferAndHonoursRowOrder) {
    OWindow* window = MakeWindow(100, 100);
    for (bool bottomUp : {true, false}) {
        std::memset(window->pixels, 0, window->bufferHeader.sizeImage);
        TestBitmap bmp(10, 10, bottomUp);
        // Hanging off the left edge: bitmap columns 4..9 land in buffer columns 0..5.
        DrawBitmap(window, bmp.header, bmp.pixels.data(), 0xFFFFFFFF, 0, -4, 20, 10, 10, 0, 0, 10, 10);
        EXPECT_EQ(BufferPixel(window, 0, 20), TestBitmap::Expected(4, 0)) << bottomUp;
        EXPECT_EQ(BufferPixel(window, 5, 29), TestBitmap::Expected(9, 9)) << bottomUp;
        EXPECT_EQ(BufferPixel(window, 6, 20), 0u);
        // Off the bottom-right corner of the buffer.
        DrawBitmap(window, bmp.header, bmp.pixels.data(), 0xFFFFFFFF, 0, 1020, 765, 10, 10, 0, 0, 10, 10);
        EXPECT_EQ(BufferPixel(window, 1023, 767), TestBitmap::Expected(3, 2)) << bottomUp;
        // A source rectangle beyond the bitmap draws only what exists.
        DrawBitmap(window, bmp.header, bmp.pixels.data(), 0xFFFFFFFF, 0, 50, 50, 10, 10, 5, 5, 10, 10);
        EXPECT_EQ(BufferPixel(window, 54, 54), TestBitmap::Expected(9, 9));
        EXPECT_EQ(BufferPixel(window, 55, 55), 0u);
    }
    // Entirely outside, or a negative size: nothing drawn, nothing touched.
    std::memset(window->pixels, 0, window->bufferHeader.sizeImage);
    TestBitmap bmp(10, 10, true);
    DrawBitmap(window, bmp.header, bmp.pixels.data(), 0, 0, -20, 0, 10, 10, 0, 0, 10, 10);
    DrawBitmap(window, bmp.header, bmp.pixels.data(), 0, 0, 5, 5, -10, 10, 0, 0, -10, 10);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(BufferPixel(window, x, 5), 0u);
}

TEST_F(EngineTest, DrawBitmapUsesTheLowByteOfTheTransparency) {
    OWindow* window = MakeWindow(100, 100, nullptr, 0x000000);
    gw::canvas::BitmapHeader header;
    header.width = 1;
    header.height = 1;
    std::uint8_t white[4] = {255, 255, 255, 0};
    DrawBitmap(window, header, white, 0xFFFFFFFF, 256, 0, 0, 1, 1, 0, 0, 1, 1);  // low byte 0: opaque
    EXPECT_EQ(BufferPixel(window, 0, 0), 0xFFFFFFu);
    DrawBitmap(window, header, white, 0xFFFFFFFF, 128, 1, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(BufferPixel(window, 1, 0), 0x7F7F7Fu);
    // A bitmap of another depth is not drawn onto the 24-bit buffer.
    header.bitCount = 32;
    DrawBitmap(window, header, white, 0xFFFFFFFF, 0, 2, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(BufferPixel(window, 2, 0), 0u);
}

TEST_F(EngineTest, TextIsMeasuredAndDrawnWithinItsClip) {
    OWindow* window = MakeWindow(400, 200, nullptr, 0xFFFFFF);
    gw::platform::TextStyle style;
    style.height = 24;
    const int w = TextWidth(window, "Gatewarden", style);
    const int h = TextHeight(window, "Gatewarden", style);
    EXPECT_GT(w, 60);
    EXPECT_EQ(h, 24);
    EXPECT_LT(TextWidth(window, "Gate", style), w);
    EXPECT_EQ(TextWidth(window, "", style), 0);
    style.weight = 700;
    EXPECT_GE(TextWidth(window, "Gatewarden", style), w);
    style.weight = 0;

    auto darkPixels = [&](int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += BufferPixel(window, x, y) != 0xFFFFFFu;
        return n;
    };
    DrawText(window, "Gatewarden", style, 10, 10, ORECT{0, 0, 400, 200});
    EXPECT_GT(darkPixels(10, 10, 10 + w, 10 + h), 50);
    EXPECT_EQ(darkPixels(0, 0, 400, 10) + darkPixels(0, 10 + h, 400, 200) + darkPixels(12 + w, 0, 400, 200),
              0);

    // Clipped to the left half of the text, with a half-pixel clip edge rounded toward zero.
    ORECT all{0, 0, 400, 200};
    ClearRect(window, all);
    const float half = 10 + w / 2 + 0.5f;
    DrawText(window, "Gatewarden", style, 10, 60, ORECT{0, 0, half, 200});
    EXPECT_GT(darkPixels(10, 60, 10 + w / 2, 60 + h), 10);
    EXPECT_EQ(darkPixels(10 + w / 2, 0, 400, 200), 0);

    ClearRect(window, all);
    DrawText(window, "", style, 10, 10, all);
    EXPECT_EQ(darkPixels(0, 0, 400, 200), 0);
}

// ---- Row copies: every length, inline or not, copies exactly its bytes ----

// Each length from 0 to 200 bytes (across every size class of the inline copies and past them), as one
// row and as three rows running up, down, and copied from one source row; the bytes around the rows
// must stay as they were.
TEST(RowCopy, CopiesExactlyTheBytesOfEachRow) {
    constexpr std::ptrdiff_t kStep = 256, kGuard = 64;
    constexpr int kRows = 3;
    std::vector<std::uint8_t> from(kRows * kStep + 2 * kGuard), to(from.size()), expected(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::ptrdiff_t steps[][2] = {{kStep, kStep}, {-kStep, -kStep}, {kStep, 0}};  // to, from
    for (std::size_t n = 0; n <= 200; ++n) {
        const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(n % 5);  // rows at odd addresses too
        std::fill(to.begin(), to.end(), 0xEE);
        expected = to;
        std::memcpy(&expected[kGuard + shift], &from[kGuard + shift], n);
        gw::platform::CopyRow(to.data() + kGuard + shift, from.data() + kGuard + shift, n);
        ASSERT_EQ(to, expected) << n << " bytes";
        for (const auto& step : steps) {
            std::fill(to.begin(), to.end(), 0xEE);
            expected = to;
            const std::ptrdiff_t toFirst = kGuard + shift + (step[0] < 0 ? (kRows - 1) * kStep : 0);
            const std::ptrdiff_t fromFirst = kGuard + shift + (step[1] < 0 ? (kRows - 1) * kStep : 0);
            for (int i = 0; i < kRows; ++i)
                std::memcpy(&expected[toFirst + i * step[0]], &from[fromFirst + i * step[1]], n);
            gw::platform::CopyRows(to.data() + toFirst, step[0], from.data() + fromFirst, step[1], n, kRows);
            ASSERT_EQ(to, expected) << n << " bytes, steps " << step[0] << ", " << step[1];
        }
    }
}

// ---- Opaque runs: the same pixels as the per-pixel blit ----

// Random bitmaps of picture and key pixels (runs of every length, single key pixels inside runs, keys
// that match no pixel, convex pictures of one run in every row), drawn with and without their runs at random
// places and source rectangles that cross every edge of the window and of the bitmap, in both row orders,
// opaque and at the blend levels 1, 77, 128 and 255; now and then with runs made for another key, which must
// not be used. Both buffers must come out byte for byte the same.
TEST_F(EngineTest, OpaqueRunsDrawTheSamePixelsAsThePerPixelBlit) {
    OWindow* window = MakeWindow(61, 47);
    const int W = window->BufferWidth(), H = window->BufferHeight();
    const std::size_t size = window->bufferHeader.sizeImage,
                      stride = static_cast<std::size_t>(window->stride);
    std::uint32_t seed = 2024;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % n);
    };
    std::vector<std::uint8_t> before(size), fast;
    for (std::uint8_t& b : before) b = static_cast<std::uint8_t>(next(256));
    std::memcpy(window->pixels, before.data(), size);
    // Near the left or right (top or bottom) edge of the buffer, hanging over it now and then.
    auto place = [&](int extent, int side) {
        return next(2) ? next(side + 8) - side - 4 : extent - next(side + 8) + 4;
    };
    const std::uint32_t levels[] = {0, 1, 77 + 256, 128, 255};
    int kept = 0, solidKept = 0, oneRunKept = 0;
    for (int round = 0; round < 3000; ++round) {
        const int w = 1 + next(40), h = 1 + next(30);
        const bool bottomUp = next(4) != 0;
        const std::uint32_t key = next(8) == 0 ? 0x01000000u | next(0x1000000) : 0xFF00FF;
        gw::canvas::BitmapHeader header;
        header.width = w;
        header.height = bottomUp ? h : -h;
        const int bitmapStride = ((24 * w + 31) & ~31) / 8;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bitmapStride) * h + 4, 0xEE);
        const bool solid = next(8) == 0;             // no key pixel at all
        const bool convex = !solid && next(6) == 0;  // one run in every row, key pixels either side
        bool inKey = !solid && next(2) != 0;
        for (int y = 0; y < h; ++y) {
            const int runBegin = next(w), runEnd = runBegin + 1 + next(w - runBegin);
            for (int x = 0; x < w; ++x) {
                if (next(7) == 0) inKey = !inKey && !solid;
                std::uint32_t v = next(0x1000000);
                if (v == key) v ^= 1;
                if (convex ? (x < runBegin || x >= runEnd) : (inKey || (!solid && next(40) == 0)))
                    v = key & 0xFFFFFF;
                std::uint8_t* p = &pixels[static_cast<std::size_t>(y) * bitmapStride + 3 * x];
                p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF;
            }
        }
        const bool otherKey = next(10) == 0;
        gw::canvas::OpaqueRuns runs;
        if (!gw::canvas::MakeOpaqueRuns(header, pixels.data(), static_cast<std::uint32_t>(bitmapStride),
                                        otherKey ? key ^ 4 : key, runs))
            continue;
        ++kept;
        solidKept += runs.solid;
        oneRunKept += runs.oneRunPerRow && !runs.solid;
        const std::uint32_t transparency = levels[next(5)];
        const int dx = place(W, w), dy = place(H, h);
        const int sx = next(6) == 0 ? -next(4) : next(w), sy = next(6) == 0 ? -next(4) : next(h);
        const int sw = next(w + 4), sh = next(h + 4);
        // Only the rows the bitmap can reach are compared and put back (the buffer is large).
        const int top = std::clamp(dy - 1, 0, H), bottom = std::clamp(dy + sh + 1, 0, H);
        std::uint8_t* const band = window->pixels + static_cast<std::size_t>(H - bottom) * stride;
        const std::size_t at = static_cast<std::size_t>(H - bottom) * stride, bytes = (bottom - top) * stride;
        DrawBitmap(window, header, pixels.data(), key, transparency, dx, dy, sw, sh, sx, sy, sw, sh, &runs);
        fast.assign(band, band + bytes);
        std::memcpy(band, before.data() + at, bytes);
        DrawBitmap(window, header, pixels.data(), key, transparency, dx, dy, sw, sh, sx, sy, sw, sh);
        ASSERT_TRUE(std::equal(fast.begin(), fast.end(), band))  // the band may be empty
            << "round " << round << ": " << w << "x" << h << (bottomUp ? " bottom-up" : " top-down") << " at "
            << dx << "," << dy << " from " << sx << "," << sy << " size " << sw << "x" << sh << " level "
            << (transparency & 0xFF) << (otherKey ? " (runs of another key)" : "");
        std::memcpy(band, before.data() + at, bytes);
    }
    EXPECT_GT(kept, 2000);
    EXPECT_GT(solidKept, 200);
    EXPECT_GT(oneRunKept, 200);
    EXPECT_EQ(std::memcmp(window->pixels, before.data(), size), 0);  // nothing outside the bands was touched
}

// A picture of very short runs keeps none; the blit then tests pixel by pixel as before.
TEST(OpaqueRuns, KeptOnlyForTwentyFourBitPicturesOfLongRuns) {
    gw::canvas::BitmapHeader header;
    header.width = 16;
    header.height = 4;
    const int stride = 48;
    std::vector<std::uint8_t> checkered(stride * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = (y & 1); x < 16; x += 2) checkered[y * stride + 3 * x] = 1;  // key 0 between
    gw::canvas::OpaqueRuns runs;
    EXPECT_FALSE(gw::canvas::MakeOpaqueRuns(header, checkered.data(), stride, 0, runs));
    EXPECT_TRUE(
        gw::canvas::MakeOpaqueRuns(header, checkered.data(), stride, 0xFF00FF, runs));  // one run per row
    EXPECT_EQ(runs.runs.size(), 4u);
    header.bitCount = 32;
    EXPECT_FALSE(gw::canvas::MakeOpaqueRuns(header, checkered.data(), stride, 0xFF00FF, runs));
    EXPECT_TRUE(runs.runs.empty());
}

}  // namespace
