// The browser backend's pure parts: page scale, pointer mapping, keys, characters, fonts and pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hosts/web/Core.h"

namespace gw::web {
namespace {

using platform::BackBuffer;
using platform::EventKind;
using platform::IntRect;

TEST(PageScale, WholeDevicePixelStepsWhereTheyFillNinetyPercentElseTheFit) {
    struct Case {
        int viewW, viewH;
        double dpr, scale;
    } const cases[] = {
        {800, 600, 1, 1},                 // exact fit
        {1920, 1080, 1, 1.8},             // 2.4 x 1.8: one whole step would fill 56 %: the fit
        {1920, 1300, 1, 2},               // 2.4 x 2.17: two steps fill 92 %
        {1600, 1200, 1, 2},               // exact double
        {1000, 700, 1, 700.0 / 600},      // one step fills 86 %: the fit
        {1280, 720, 1.5, 1.2},            // 1.8 device pixels: one would fill 56 %
        {2000, 1400, 1.5, 1400.0 / 600},  // 3.5 device pixels: three would fill 86 %
        {400, 300, 1, 0.5},               // smaller than the game: fits the whole of it
        {390, 844, 3, 390.0 / 800},       // a phone, portrait: 1.46 device pixels: the fit, the full width
        {844, 390, 3, 0.65},              // landscape: 1.95 device pixels: the fit, the full height
        {1650, 1240, 2, 2},               // 4.13 device pixels: four fill 97 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewW << "x" << c.viewH << " @" << c.dpr);
        EXPECT_DOUBLE_EQ(PageScale(c.viewW, c.viewH, 800, 600, c.dpr), c.scale);
    }
    // A scale never shows more than the viewport.
    for (int w = 300; w <= 2000; w += 37) {
        for (double dpr : {1.0, 1.25, 2.0, 2.75}) {
            const double s = PageScale(w, 700, 800, 600, dpr);
            EXPECT_LE(800 * s, w + 1e-9);
            EXPECT_LE(600 * s, 700 + 1e-9);
            EXPECT_GT(s, 0);
        }
    }
    EXPECT_EQ(PageScale(0, 600, 800, 600, 1), 1);
    EXPECT_EQ(PageScale(800, 600, 800, 600, 0), 1);  // a broken ratio counts as 1
}

TEST(PageToClient, MapsScaledPagePositionsBackRoundingDownAndKeepsNegatives) {
    EXPECT_EQ(PageToClient(110, 53, 10, 3, 1).x, 100);
    EXPECT_EQ(PageToClient(110, 53, 10, 3, 1).y, 50);
    // At scale 2 both page pixels of a client pixel map to it.
    EXPECT_EQ(PageToClient(10 + 2 * 7, 0, 10, 0, 2).x, 7);
    EXPECT_EQ(PageToClient(10 + 2 * 7 + 1.9, 0, 10, 0, 2).x, 7);
    // Left of the client area is negative, not a wrapped large number.
    EXPECT_EQ(PageToClient(9, 0, 10, 0, 2).x, -1);
    EXPECT_EQ(PageToClient(-500, -3, 10, 0, 0.5).x, -1020);
    EXPECT_EQ(PageToClient(5, 5, 0, 0, 0).x, 5);  // a broken scale counts as 1
}

TEST(PointerTrack, APressWhereThePointerWasNotSeenMovesItThereFirst) {
    PointerTrack track;
    platform::Event e[2];
    // A touch tap: no hover before the press.
    ASSERT_EQ(track.Translate(PointerAction::Down, 1, {40, 50}, e), 2);
    EXPECT_EQ(e[0].kind, EventKind::MouseMove);
    EXPECT_EQ(e[0].x, 40);
    EXPECT_EQ(e[1].kind, EventKind::ButtonDown);
    EXPECT_EQ(e[1].code, 1);
    EXPECT_EQ(e[1].y, 50);
    // Release at the same place: only the release.
    ASSERT_EQ(track.Translate(PointerAction::Up, 1, {40, 50}, e), 1);
    EXPECT_EQ(e[0].kind, EventKind::ButtonUp);
    // Moves always count; a press after a move to the same place does not move again.
    ASSERT_EQ(track.Translate(PointerAction::Move, 0, {41, 50}, e), 1);
    ASSERT_EQ(track.Translate(PointerAction::Down, 2, {41, 50}, e), 1);
    EXPECT_EQ(e[0].code, 2);
    // After the pointer was lost, the next press moves first again; an unknown button only moves.
    track.Forget();
    ASSERT_EQ(track.Translate(PointerAction::Down, 0, {41, 50}, e), 1);
    EXPECT_EQ(e[0].kind, EventKind::MouseMove);
    EXPECT_EQ(MouseButtonCode(0), 1);
    EXPECT_EQ(MouseButtonCode(1), 4);
    EXPECT_EQ(MouseButtonCode(2), 2);
    EXPECT_EQ(MouseButtonCode(3), 0);
}

TEST(Keys, DomKeysBecomeVirtualKeyCodes) {
    struct Case {
        const char* key;
        const char* code;
        int vk;
    } const cases[] = {
        {"F1", "F1", 0x70},
        {"F2", "F2", 0x71},
        {"F12", "F12", 0x7B},
        {"Enter", "Enter", 0x0D},
        {"Enter", "NumpadEnter", 0x0D},
        {"Escape", "Escape", 0x1B},
        {"Tab", "Tab", 0x09},
        {"Backspace", "Backspace", 0x08},
        {" ", "Space", 0x20},
        {"a", "KeyA", 0x41},
        {"A", "KeyA", 0x41},
        {"z", "KeyY", 0x5A},  // German layout: the symbol counts
        {"ф", "KeyA", 0x41},  // a Cyrillic layout: the position counts
        {"1", "Digit1", 0x31},
        {"!", "Digit1", 0x31},
        {"1", "Numpad1", 0x61},
        {"ArrowLeft", "ArrowLeft", 0x25},
        {"Shift", "ShiftLeft", 0x10},
        {"Control", "ControlRight", 0x11},
        {"Unidentified", "", 0},
        {"", "F25", 0},
        {"x", "Fx", 0x58},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromDom(c.key, c.code), c.vk) << c.key << " / " << c.code;
    }
    EXPECT_EQ(ControlCharacterForKey(0x0D), 13);
    EXPECT_EQ(ControlCharacterForKey(0x08), 8);
    EXPECT_EQ(ControlCharacterForKey(0x41), 0);
}

TEST(Keys, TypedCharactersBecomeWindows1252Bytes) {
    EXPECT_EQ(TypedCharacter("a"), 'a');
    EXPECT_EQ(TypedCharacter(" "), ' ');
    EXPECT_EQ(TypedCharacter("\xC3\xA9"), 0xE9);      // é
    EXPECT_EQ(TypedCharacter("\xE2\x82\xAC"), 0x80);  // €
    EXPECT_EQ(TypedCharacter("\xC5\xA0"), 0x8A);      // Š
    EXPECT_EQ(TypedCharacter("\xE2\x98\x83"), '?');   // ☃ is not in the code page: "?" as on Windows
    EXPECT_EQ(TypedCharacter("\xD0\xAF"), '?');       // nor is Cyrillic
    EXPECT_EQ(TypedCharacter("\xF0\x9F\x98\x80"), '?');
    EXPECT_EQ(TypedCharacter("\xC2\x85"), -1);  // a C1 control types nothing
    EXPECT_EQ(TypedCharacter("Enter"), -1);     // named keys type nothing by their name
    EXPECT_EQ(TypedCharacter("ab"), -1);
    EXPECT_EQ(TypedCharacter(""), -1);
    EXPECT_EQ(TypedCharacter("\xC3"), -1);  // cut sequence
    EXPECT_EQ(TypedCharacter("\x7F"), -1);
    // The code page both ways: every assigned byte comes back as itself.
    for (int b = 0x20; b <= 0xFF; ++b) {
        const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(b));
        if (cp == static_cast<char32_t>(b) && b >= 0x80 && b < 0xA0) continue;  // the five unassigned
        EXPECT_EQ(Cp1252FromCodePoint(cp), b) << b;
    }
}

TEST(Fonts, FaceNamesMapToTheServedFaces) {
    EXPECT_EQ(CssFontFamily("Arial"), "\"Liberation Sans\", \"DejaVu Sans\", sans-serif");
    EXPECT_EQ(CssFontFamily("ARIAL"), CssFontFamily("Arial"));
    EXPECT_EQ(CssFontFamily("Comic Sans MS"), "\"Comic Neue\", \"DejaVu Sans\", sans-serif");
    EXPECT_EQ(CssFontFamily(""), "\"DejaVu Sans\", sans-serif");
    EXPECT_EQ(CssFontFamily("Verdana"), "\"Verdana\", \"DejaVu Sans\", sans-serif");
    // A name cannot break out of its CSS string.
    EXPECT_EQ(CssFontFamily("a\"b\\c"), "\"abc\", \"DejaVu Sans\", sans-serif");
    // A 20-byte face field without its NUL stops at its end; a NUL ends the name.
    EXPECT_EQ(CssFontFamily(std::string_view("Arial\0junk", 10)), CssFontFamily("Arial"));
}

TEST(Fonts, HeightsGiveTheCellOrTheEmSize) {
    // Ascent 90.5 and descent 21.2 at 100 px: a cell of 1.117 em.
    const CellFont cell = CellFor(32, 90.5, 21.2, 100);
    EXPECT_EQ(cell.ascent + cell.descent, 32);
    EXPECT_NEAR(cell.px, 32 / 1.117, 1e-9);
    EXPECT_EQ(cell.ascent, 26);
    const CellFont em = CellFor(-20, 90.5, 21.2, 100);
    EXPECT_EQ(em.px, 20);
    EXPECT_EQ(em.ascent, 18);
    EXPECT_EQ(em.descent, 4);
    EXPECT_EQ(CellFor(0, 90.5, 21.2, 100).px, 16);
    EXPECT_EQ(CellFor(1 << 30, 90.5, 21.2, 100).ascent + CellFor(1 << 30, 90.5, 21.2, 100).descent, 1024);
    EXPECT_EQ(CellFor(INT32_MIN, 90.5, 21.2, 100).px, 1024);
    // Metrics a font failed to report still give a usable cell.
    EXPECT_EQ(CellFor(10, 0, 0, 100).ascent + CellFor(10, 0, 0, 100).descent, 10);
    // The underline stays inside the cell.
    for (int h : {1, 2, 5, 13, 40}) {
        const CellFont f = CellFor(h, 90.5, 21.2, 100);
        const Underline u = UnderlineFor(f);
        EXPECT_LE(f.ascent + u.offset + u.thickness, h) << h;
        EXPECT_GE(f.ascent + u.offset, 0) << h;
        EXPECT_GE(u.thickness, 1);
    }
}

// A back buffer the test owns, rows padded to 4 bytes and stored bottom-up.
struct TestBuffer {
    std::vector<std::uint8_t> bytes;
    BackBuffer buffer;
    TestBuffer(int w, int h) {
        buffer.width = w;
        buffer.height = h;
        buffer.stride = (w * 3 + 3) & ~3;
        bytes.assign(std::size_t(buffer.stride) * h + 8, 0xEE);  // the tail catches writes past the end
        buffer.pixels = bytes.data();
        for (int y = 0; y < h; ++y) std::memset(Row(y), 0, std::size_t(w) * 3);
    }
    std::uint8_t* Row(int y) { return buffer.pixels + std::size_t(buffer.height - 1 - y) * buffer.stride; }
    std::uint8_t* At(int x, int y) { return Row(y) + 3 * x; }
};

TEST(Pixels, BottomUpBgrRectanglesBecomeTopDownRgba) {
    TestBuffer t(5, 4);
    // Pixel (1, 0), the top row, in blue-green-red order.
    t.At(1, 0)[0] = 0x11, t.At(1, 0)[1] = 0x22, t.At(1, 0)[2] = 0x33;
    t.At(2, 3)[2] = 0xFF;  // red, bottom row
    std::vector<std::uint8_t> rgba(3 * 4 * 4, 0);
    BgrBottomUpToRgba(t.buffer, 1, 0, 3, 4, rgba.data());
    EXPECT_EQ(rgba[0], 0x33);
    EXPECT_EQ(rgba[1], 0x22);
    EXPECT_EQ(rgba[2], 0x11);
    EXPECT_EQ(rgba[3], 255);
    const std::size_t bottomRed = (3 * 3 + 1) * 4;  // row 3, column 1 of the rectangle
    EXPECT_EQ(rgba[bottomRed], 0xFF);
    EXPECT_EQ(rgba[bottomRed + 2], 0);

    IntRect r{-5, 2, 100, 3};
    ASSERT_TRUE(ClipToBuffer(t.buffer, 4, 10, r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 4);  // the client area is narrower than the buffer
    IntRect outside{6, 0, 9, 2};
    EXPECT_FALSE(ClipToBuffer(t.buffer, 10, 10, outside));
}

// Rows converted four pixels at a time, with their remainders, give each pixel its own bytes: every
// width from 1 to 11 from every start column of a buffer of distinct bytes.
TEST(Pixels, EveryWidthAndStartConvertsEachPixelItself) {
    TestBuffer t(12, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 3; ++c) t.At(x, y)[c] = static_cast<std::uint8_t>(1 + 3 * (12 * y + x) + c);
    for (int left = 0; left < 12; ++left)
        for (int w = 1; left + w <= 12; ++w) {
            std::vector<std::uint8_t> rgba(std::size_t(w) * 2 * 4 + 4, 0xEE);
            BgrBottomUpToRgba(t.buffer, left, 0, w, 2, rgba.data());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* px = rgba.data() + (std::size_t(y) * w + x) * 4;
                    const std::uint8_t* bgr = t.At(left + x, y);
                    ASSERT_EQ(px[0], bgr[2]) << left << " " << w;
                    ASSERT_EQ(px[1], bgr[1]) << left << " " << w;
                    ASSERT_EQ(px[2], bgr[0]) << left << " " << w;
                    ASSERT_EQ(px[3], 255) << left << " " << w;
                }
            ASSERT_EQ(rgba[std::size_t(w) * 2 * 4], 0xEE);  // nothing written past the rectangle
        }
}

TEST(Pixels, CoverageBlendsInTheStyleColourInsideTheClipOnly) {
    TestBuffer t(6, 3);
    const std::uint8_t cov[] = {255, 128, 0,   255,  //
                                255, 255, 255, 255};
    // Colour 0x00BBGGRR: red 0x40, green 0x80, blue 0xFF.
    BlendCoverage(t.buffer, cov, 4, 2, 4, 1, 0x00FF8040, IntRect{0, 0, 6, 2});
    // Only columns 4 and 5 of row 1 are inside both the buffer and the clip.
    EXPECT_EQ(t.At(4, 1)[0], 0xFF);
    EXPECT_EQ(t.At(4, 1)[1], 0x80);
    EXPECT_EQ(t.At(4, 1)[2], 0x40);
    EXPECT_EQ(t.At(5, 1)[2], 0x20);  // half coverage over black
    EXPECT_EQ(t.At(4, 2)[0], 0);     // below the clip
    EXPECT_EQ(t.At(3, 1)[0], 0);     // left of the coverage
    for (std::size_t i = std::size_t(t.buffer.stride) * 3; i < t.bytes.size(); ++i)
        EXPECT_EQ(t.bytes[i], 0xEE);
    // Far-off positions do not overflow or write.
    BlendCoverage(t.buffer, cov, 4, 2, INT32_MAX - 1, INT32_MIN + 1, 0xFFFFFF,
                  IntRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(t.At(0, 0)[0], 0);
}

}  // namespace
}  // namespace gw::web
