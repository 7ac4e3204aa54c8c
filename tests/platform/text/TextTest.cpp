// Checks measuring, drawing, clipping, colour blending and font choice of the text renderer on real fonts.
#include "platform/text/Text.h"
#include "platform/text/FromTextStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace gw::text {
namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 64;

// A 24-bit buffer with rows padded to 4 bytes and guard bytes on both sides, so that any stray write
// outside the pixels (or into a row's padding) shows.
struct Canvas {
    int width, height;
    std::size_t stride;
    bool bottom_up;
    std::vector<std::uint8_t> bytes;

    Canvas(int w, int h, std::uint32_t fill = 0xFFFFFF, bool bottom_up_rows = true)
        : width(w),
          height(h),
          stride((std::size_t(w) * 3 + 3) & ~std::size_t{3}),
          bottom_up(bottom_up_rows),
          bytes(kGuardBytes * 2 + stride * std::size_t(h), kGuard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, fill);
    }
    std::uint8_t* Pixel(int x, int y) {
        const std::size_t row = bottom_up ? std::size_t(height - 1 - y) : std::size_t(y);
        return bytes.data() + kGuardBytes + row * stride + 3 * std::size_t(x);
    }
    // Colour as 0x00BBGGRR, like the style colour.
    std::uint32_t Get(int x, int y) {
        const std::uint8_t* p = Pixel(x, y);
        return p[2] | (p[1] << 8) | (std::uint32_t{p[0]} << 16);
    }
    void Set(int x, int y, std::uint32_t c) {
        std::uint8_t* p = Pixel(x, y);
        p[0] = (c >> 16) & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = c & 0xFF;
    }
    Target AsTarget() { return Target{bytes.data() + kGuardBytes, width, height, stride, bottom_up}; }
    Clip Whole() const { return Clip{0, 0, width, height}; }

    bool GuardsAndPaddingIntact() const {
        for (std::size_t i = 0; i < kGuardBytes; ++i)
            if (bytes[i] != kGuard || bytes[bytes.size() - 1 - i] != kGuard) return false;
        for (int r = 0; r < height; ++r)
            for (std::size_t i = std::size_t(width) * 3; i < stride; ++i)
                if (bytes[kGuardBytes + std::size_t(r) * stride + i] != kGuard) return false;
        return true;
    }
};

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    bool Empty() const { return left >= right; }
};

// The bounding box of every pixel that differs from `fill`.
Box InkBox(Canvas& c, std::uint32_t fill = 0xFFFFFF) {
    Box b;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.Get(x, y) != fill) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

FontStyle Style(std::string_view face, int height, int weight = 0, std::uint32_t colour = 0) {
    FontStyle s;
    s.face = face;
    s.height = height;
    s.weight = weight;
    s.colour = colour;
    return s;
}

class FixedText : public ::testing::Test {
protected:
    std::unique_ptr<Renderer> r = Renderer::CreateFixed();
};

class SystemText : public ::testing::Test {
protected:
    std::unique_ptr<Renderer> r = Renderer::CreateSystem();
};

TEST_F(FixedText, MeasuresCellHeightAndStableAdditiveWidths) {
    const FontStyle s = Style("Arial", 32);
    const Extent play = r->Measure(s, "Play");
    EXPECT_EQ(play.height, 32);  // a positive height is the cell height
    EXPECT_GT(play.width, 0);
    EXPECT_EQ(r->Measure(s, "Play").width, play.width);
    EXPECT_EQ(Renderer::CreateFixed()->Measure(s, "Play").width, play.width);  // not a cache artefact

    // Text entry places its caret by prefix widths, so widths must add up character by character.
    EXPECT_EQ(r->TextWidth(s, "Pl") + r->TextWidth(s, "ay"), play.width);
    EXPECT_EQ(r->TextWidth(s, "AV"), r->TextWidth(s, "A") + r->TextWidth(s, "V"));

    // An empty text keeps the cell height; the text ends at its first NUL.
    EXPECT_EQ(r->Measure(s, ""), (Extent{0, 32}));
    EXPECT_EQ(r->TextWidth(s, std::string_view("Pl\0ay", 5)), r->TextWidth(s, "Pl"));
}

TEST_F(FixedText, HeightWidthAndWeightChangeTheExtent) {
    const std::string text = "Levels 1234";
    const FontStyle normal = Style("Arial", 32);
    const int w = r->TextWidth(normal, text);

    EXPECT_GT(r->TextWidth(normal, text + "5"), w);
    EXPECT_GE(r->TextWidth(Style("Arial", 32, 700), text), w);
    EXPECT_EQ(r->TextWidth(Style("Arial", 32, 400), text), w);  // 400 and 0 are both normal
    EXPECT_GT(r->TextWidth(Style("Arial", 48), text), w);

    // A negative height is the em size; the cell is taller than the em.
    const Extent em = r->Measure(Style("Arial", -32), text);
    EXPECT_GT(em.height, 32);
    EXPECT_GT(em.width, w);
    // Zero height is a usable default.
    EXPECT_GT(r->Measure(Style("Arial", 0), text).height, 10);

    FontStyle narrow = normal, wide = normal;
    narrow.width = 6;
    wide.width = 30;
    EXPECT_LT(r->TextWidth(narrow, text), w);
    EXPECT_GT(r->TextWidth(wide, text), w);
    EXPECT_EQ(r->Measure(wide, text).height, 32);

    // Absurd sizes are capped rather than exhausting memory.
    const Extent huge = r->Measure(Style("Arial", 1 << 30), "W");
    EXPECT_GT(huge.height, 0);
    EXPECT_LE(huge.height, 1024);
}

// The drawn ink lies inside the measured box at the drawing position, for several faces and sizes.
TEST(TextInk, DrawnInkLiesInsideTheMeasuredBox) {
    struct Case {
        bool system;
        const char* face;
        int height;
        int weight;
        bool italic = false;  // slanted ink would overhang the last advance
    };
    const Case cases[] = {
        {false, "Arial", 32, 0},          {false, "Arial", 13, 700},
        {false, "Comic Sans MS", -20, 0}, {true, "Arial", 32, 0},
        {true, "Arial", 18, 700},         {true, "Comic Sans MS", 32, 0},
        {true, "Times New Roman", 24, 0}, {true, "MS Sans Serif", 16, 400},
        {false, "Arial", 30, 700, true},  {true, "Comic Sans MS", 30, 700, true},
    };
    const std::string text = "Hello, World! gjpqy \xC0\xC9\xE7 $100 (Wave)";
    auto fixed = Renderer::CreateFixed();
    auto system = Renderer::CreateSystem();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + (c.system ? " system " : " fixed ") + std::to_string(c.height));
        Renderer& r = c.system ? *system : *fixed;
        FontStyle s = Style(c.face, c.height, c.weight);
        s.italic = c.italic;
        const Extent e = r.Measure(s, text);
        Canvas canvas(e.width + 80, e.height + 60);
        r.Draw(s, text, 40, 30, canvas.AsTarget(), canvas.Whole());
        const Box ink = InkBox(canvas);
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, 40);
        EXPECT_GE(ink.top, 30);
        EXPECT_LE(ink.right, 40 + e.width);
        EXPECT_LE(ink.bottom, 30 + e.height);
        // The ink fills most of the box (accents near its top, descenders near its bottom): it is not
        // drawn at some other scale or offset and then cut off.
        EXPECT_GT(ink.right - ink.left, e.width * 9 / 10);
        EXPECT_LT(ink.top, 30 + e.height / 4);
        EXPECT_GT(ink.bottom, 30 + e.height * 3 / 4);
        EXPECT_TRUE(canvas.GuardsAndPaddingIntact());
    }
}

TEST_F(FixedText, FullCoverageGivesTheStyleColourAndEdgesBlend) {
    const std::uint32_t colour = 0x00336699;  // blue 0x33, green 0x66, red 0x99
    Canvas canvas(120, 100, 0x000000);
    r->Draw(Style("Arial", 80, 0, colour), "I", 10, 5, canvas.AsTarget(), canvas.Whole());

    const std::uint8_t* p = nullptr;
    int partial = 0, full = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t c = canvas.Get(x, y);
            if (c == colour) {
                ++full;
                p = canvas.Pixel(x, y);
            } else if (c != 0) {
                ++partial;
                // Over black, an edge pixel is the colour scaled down alike in every channel.
                const int b = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, red = c & 0xFF;
                EXPECT_LE(b, 0x33);
                EXPECT_LE(g, 0x66);
                EXPECT_LE(red, 0x99);
                EXPECT_NEAR(red, b * 3, 3);
            }
        }
    EXPECT_GT(full, 50);
    EXPECT_GT(partial, 0);  // anti-aliased
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x33);  // bytes in memory are blue, green, red
    EXPECT_EQ(p[1], 0x66);
    EXPECT_EQ(p[2], 0x99);
}

TEST_F(FixedText, BlendsOverTheBackgroundWithoutFillingIt) {
    Canvas canvas(200, 60, 0x00FF00);               // green background
    FontStyle s = Style("Arial", 40, 0, 0x0000FF);  // red text
    r->Draw(s, "o", 10, 10, canvas.AsTarget(), canvas.Whole());
    // The cell's corner keeps the background: no background box is painted.
    EXPECT_EQ(canvas.Get(10, 10), 0x00FF00u);
    EXPECT_FALSE(InkBox(canvas, 0x00FF00).Empty());
    // Every touched pixel lies between the background and the colour.
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t c = canvas.Get(x, y);
            EXPECT_EQ(c >> 16, 0u);
            EXPECT_EQ(((c >> 8) & 0xFF) + (c & 0xFF), 255u + 0u) << x << "," << y;
        }
}

TEST_F(FixedText, UnderlineRunsTheWidthOfTheTextInsideTheCell) {
    FontStyle s = Style("Arial", 32);
    const Extent e = r->Measure(s, "a b");
    Canvas plain(e.width + 40, e.height + 40), underlined(e.width + 40, e.height + 40);
    r->Draw(s, "a b", 20, 20, plain.AsTarget(), plain.Whole());
    s.underline = true;
    r->Draw(s, "a b", 20, 20, underlined.AsTarget(), underlined.Whole());

    // Some row below the baseline is solid colour from the first to the last column of the text.
    int solid_rows = 0;
    for (int y = 20; y < 20 + e.height; ++y) {
        bool solid = true;
        for (int x = 20; x < 20 + e.width; ++x) solid = solid && underlined.Get(x, y) == 0;
        solid_rows += solid;
    }
    EXPECT_GE(solid_rows, 1);
    const Box ink = InkBox(underlined);
    EXPECT_EQ(ink.left, 20);
    EXPECT_EQ(ink.right, 20 + e.width);
    EXPECT_LE(ink.bottom, 20 + e.height);
    EXPECT_NE(plain.bytes, underlined.bytes);
}

TEST_F(FixedText, ItalicAndBoldDrawDifferently) {
    const std::string text = "Italic";
    Canvas regular(200, 60), italic(200, 60), bold(200, 60);
    FontStyle s = Style("Arial", 32);
    r->Draw(s, text, 5, 5, regular.AsTarget(), regular.Whole());
    s.italic = true;
    r->Draw(s, text, 5, 5, italic.AsTarget(), italic.Whole());
    r->Draw(Style("Arial", 32, 700), text, 5, 5, bold.AsTarget(), bold.Whole());
    EXPECT_NE(regular.bytes, italic.bytes);
    EXPECT_NE(regular.bytes, bold.bytes);
    const auto dark = [](Canvas& c) {
        int n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) n += c.Get(x, y) == 0;
        return n;
    };
    EXPECT_GT(dark(bold), dark(regular));
}

TEST_F(FixedText, RowOrderFollowsTheTarget) {
    Canvas up(90, 50, 0xFFFFFF, true), down(90, 50, 0xFFFFFF, false);
    const FontStyle s = Style("Arial", 30);
    r->Draw(s, "Fg", 3, 4, up.AsTarget(), up.Whole());
    r->Draw(s, "Fg", 3, 4, down.AsTarget(), down.Whole());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 90; ++x) ASSERT_EQ(up.Get(x, y), down.Get(x, y)) << x << "," << y;
    // In the bottom-up buffer the text's top rows are near the end of memory.
    EXPECT_EQ(InkBox(up).top, InkBox(down).top);
    EXPECT_LT(InkBox(up).top, 25);
}

// Drawing anywhere, with any clip rectangle, writes only inside both the buffer and the clip.
TEST_F(FixedText, NeverWritesOutsideTheBufferOrTheClip) {
    struct Case {
        int x, y;
        Clip clip;
    };
    const Case cases[] = {
        {-15, -12, {0, 0, 37, 23}},    // off the top-left corner
        {20, 10, {0, 0, 37, 23}},      // off the bottom-right corner
        {2, 2, {5, 4, 20, 15}},        // a clip inside the buffer
        {2, 2, {-50, -50, 500, 500}},  // a clip larger than the buffer
        {2, 2, {20, 15, 5, 4}},        // an inverted clip: nothing
        {2, 2, {10, 10, 10, 30}},      // an empty clip: nothing
        {-100000, 5, {0, 0, 37, 23}},  // far off to the left
        {2147483000, 5, {0, 0, 37, 23}}, {5, -2147483000, {0, 0, 37, 23}}, {5, 2147483000, {0, 0, 37, 23}},
    };
    FontStyle s = Style("Arial", 28, 700);
    s.underline = true;
    s.italic = true;
    const std::string text = "Wjgy_\xC6\xFF|";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Canvas canvas(37, 23);  // 111 bytes of pixels in a 112-byte row
        r->Draw(s, text, c.x, c.y, canvas.AsTarget(), c.clip);
        EXPECT_TRUE(canvas.GuardsAndPaddingIntact());
        const Box ink = InkBox(canvas);
        if (ink.Empty()) continue;
        EXPECT_GE(ink.left, std::max(c.clip.left, 0));
        EXPECT_GE(ink.top, std::max(c.clip.top, 0));
        EXPECT_LE(ink.right, std::min(c.clip.right, 37));
        EXPECT_LE(ink.bottom, std::min(c.clip.bottom, 23));
    }
}

// Random styles, bytes, positions and clip rectangles: nothing is written outside buffer and clip.
TEST(TextClip, RandomDrawsStayInsideBufferAndClip) {
    auto fixed = Renderer::CreateFixed();
    auto system = Renderer::CreateSystem();
    const char* faces[] = {"Arial", "Comic Sans MS", "Times New Roman", "Courier New", "Nope"};
    std::mt19937 rng(20261218);
    const auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        FontStyle s = Style(faces[between(0, 4)], between(-60, 60), between(0, 1) ? 700 : 0, 0x123456);
        s.width = between(0, 3) ? 0 : between(-30, 30);
        s.italic = between(0, 1);
        s.underline = between(0, 1);
        std::string text(std::size_t(between(1, 24)), ' ');
        for (char& c : text) c = static_cast<char>(between(1, 255));
        const int w = between(1, 50), h = between(1, 40);
        const Clip clip{between(-20, 60), between(-20, 50), between(-20, 60), between(-20, 50)};
        Canvas canvas(w, h);
        Renderer& r = between(0, 1) ? *fixed : *system;
        r.Draw(s, text, between(-60, 60), between(-60, 50), canvas.AsTarget(), clip);
        ASSERT_TRUE(canvas.GuardsAndPaddingIntact()) << round;
        const Box ink = InkBox(canvas);
        if (ink.Empty()) continue;
        ASSERT_GE(ink.left, std::max(clip.left, 0)) << round;
        ASSERT_GE(ink.top, std::max(clip.top, 0)) << round;
        ASSERT_LE(ink.right, std::min(clip.right, w)) << round;
        ASSERT_LE(ink.bottom, std::min(clip.bottom, h)) << round;
    }
}

TEST_F(FixedText, EmptyTextAndUnusableTargetsDrawNothing) {
    Canvas canvas(40, 30);
    const auto before = canvas.bytes;
    const FontStyle s = Style("Arial", 20);
    r->Draw(s, "", 0, 0, canvas.AsTarget(), canvas.Whole());
    r->Draw(s, std::string_view("\0abc", 4), 0, 0, canvas.AsTarget(), canvas.Whole());
    Target narrow = canvas.AsTarget();
    narrow.stride = 3 * 40 - 1;  // rows would overlap
    r->Draw(s, "abc", 0, 0, narrow, canvas.Whole());
    Target none = canvas.AsTarget();
    none.pixels = nullptr;
    r->Draw(s, "abc", 0, 0, none, canvas.Whole());
    Target flat = canvas.AsTarget();
    flat.height = 0;
    r->Draw(s, "abc", 0, 0, flat, canvas.Whole());
    EXPECT_EQ(canvas.bytes, before);
}

// Every defined Windows-1252 character from 128 to 255 is drawn with ink, and not as the box that a
// missing character gets.
void ExpectHighCharactersDraw(Renderer& r, std::string_view face) {
    const FontStyle s = Style(face, 24);
    const auto draw = [&](unsigned char byte) {
        Canvas canvas(60, 40);
        const char text[1] = {static_cast<char>(byte)};
        r.Draw(s, std::string_view(text, 1), 10, 5, canvas.AsTarget(), canvas.Whole());
        return canvas.bytes;
    };
    const auto missing = draw(0x81);  // unassigned in Windows-1252
    const std::vector<std::uint8_t> blank = Canvas(60, 40).bytes;
    for (int b = 0x80; b <= 0xFF; ++b) {
        // Unassigned bytes, no-break space and soft hyphen may rightly draw nothing visible.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || b == 0xA0 || b == 0xAD) continue;
        SCOPED_TRACE(b);
        const char text[1] = {static_cast<char>(b)};
        EXPECT_GT(r.TextWidth(s, std::string_view(text, 1)), 0);
        const auto drawn = draw(static_cast<unsigned char>(b));
        EXPECT_NE(drawn, blank);
        EXPECT_NE(drawn, missing);
    }
}

TEST_F(FixedText, CharactersFrom128To255Draw) { ExpectHighCharactersDraw(*r, "Arial"); }
TEST_F(SystemText, CharactersFrom128To255Draw) {
    ExpectHighCharactersDraw(*r, "Arial");
    ExpectHighCharactersDraw(*r, "Comic Sans MS");
}

TEST(TextCodePage, HighBytesMapByTheWindowsTable) {
    const std::pair<unsigned char, char32_t> cases[] = {
        {'A', U'A'},       {0x80, U'\u20AC'}, {0x85, U'\u2026'}, {0x8C, U'\u0152'},
        {0x92, U'\u2019'}, {0x99, U'\u2122'}, {0x9F, U'\u0178'}, {0x81, 0x81},
        {0x9D, 0x9D},      {0xA0, 0xA0},      {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const auto& [byte, cp] : cases) EXPECT_EQ(Cp1252ToUnicode(byte), cp) << int(byte);
}

TEST_F(FixedText, WindowsCodePageMapsTheHighControlRange) {
    // 0x80 is the euro sign, 0x99 the trade mark sign: both differ from what Latin-1 would draw
    // (invisible controls) and from each other.
    const FontStyle s = Style("Arial", 24);
    EXPECT_NE(r->TextWidth(s, "\x80"), r->TextWidth(s, "\x81"));
    Canvas euro(40, 40), mark(40, 40);
    r->Draw(s, "\x80", 5, 5, euro.AsTarget(), euro.Whole());
    r->Draw(s, "\x99", 5, 5, mark.AsTarget(), mark.Whole());
    EXPECT_NE(euro.bytes, mark.bytes);
}

TEST_F(FixedText, UsesTheOneFileForEveryFaceAndSynthesisesStyles) {
    for (const char* face : {"Arial", "Comic Sans MS", "Times New Roman", "No Such Face"})
        EXPECT_EQ(r->FontFile(Style(face, 20)), kFixedFontFile) << face;
    FontStyle s = Style("Arial", 20, 700);
    s.italic = true;
    EXPECT_TRUE(r->SynthesisesBold(s));
    EXPECT_TRUE(r->SynthesisesItalic(s));
    EXPECT_FALSE(r->SynthesisesBold(Style("Arial", 20, 400)));
    // Every face measures alike, so headless metrics do not depend on the installed fonts.
    EXPECT_EQ(r->Measure(Style("Comic Sans MS", 20), "abc"), r->Measure(Style("Arial", 20), "abc"));
}

TEST(TextFallback, MissingFixedFileStillDrawsText) {
    auto r = Renderer::CreateFixed("/nonexistent/font.ttf");
    const FontStyle s = Style("Arial", 20);
    EXPECT_GT(r->TextWidth(s, "abc"), 0);
    EXPECT_FALSE(r->FontFile(s).empty());
    Canvas canvas(80, 40);
    r->Draw(s, "abc", 2, 2, canvas.AsTarget(), canvas.Whole());
    EXPECT_FALSE(InkBox(canvas).Empty());
}

TEST_F(SystemText, SubstitutionPicksMetricCompatibleFiles) {
    struct Case {
        const char* face;
        int weight;
        bool italic;
        const char* file;  // the end of the path
    };
    const Case cases[] = {
        {"Arial", 0, false, "/LiberationSans-Regular.ttf"},
        {"arial", 700, false, "/LiberationSans-Bold.ttf"},
        {"Arial", 400, true, "/LiberationSans-Italic.ttf"},
        {"Times New Roman", 0, false, "/LiberationSerif-Regular.ttf"},
        {"Courier New", 0, false, "/LiberationMono-Regular.ttf"},
        {"Comic Sans MS", 0, false, "/ComicNeue-Regular.otf"},
        {"Comic Sans MS", 700, true, "/ComicNeue-BoldItalic.otf"},
    };
    for (const Case& c : cases) {
        FontStyle s = Style(c.face, 20, c.weight);
        s.italic = c.italic;
        const std::string file = r->FontFile(s);
        EXPECT_TRUE(file.ends_with(c.file)) << c.face << " gave " << file;
        // A real style file is used as it is.
        EXPECT_FALSE(r->SynthesisesBold(s)) << c.face;
        EXPECT_FALSE(r->SynthesisesItalic(s)) << c.face;
    }
}

TEST(TextSubstitution, TableIsCaseInsensitiveAndDefaultsToSans) {
    EXPECT_EQ(SubstituteFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(SubstituteFamily("COMIC SANS MS"), "Comic Neue");
    EXPECT_EQ(SubstituteFamily("MS Sans Serif"), "sans-serif");
    EXPECT_EQ(SubstituteFamily("System"), "sans-serif");
    EXPECT_EQ(SubstituteFamily(""), "sans-serif");
    EXPECT_EQ(SubstituteFamily(std::string_view("Arial\0junk", 10)), "Liberation Sans");
    EXPECT_EQ(SubstituteFamily("Verdana"), "Verdana");
    EXPECT_EQ(SubstituteFamily("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");  // handed on as UTF-8
}

TEST_F(SystemText, UnknownAndGenericFacesStillDrawText) {
    for (const char* face : {"No Such Face 123", "MS Sans Serif", "System", "", "\xE9\xFF\x01"}) {
        SCOPED_TRACE(face);
        const FontStyle s = Style(face, 20);
        EXPECT_FALSE(r->FontFile(s).empty());
        EXPECT_GT(r->TextWidth(s, "Exit"), 0);
        Canvas canvas(100, 40);
        r->Draw(s, "Exit", 2, 2, canvas.AsTarget(), canvas.Whole());
        EXPECT_FALSE(InkBox(canvas).Empty());
    }
}

TEST_F(SystemText, LiberationSansMatchesTheCellHeightAndBoldIsWider) {
    const Extent regular = r->Measure(Style("Arial", 32), "New level");
    EXPECT_EQ(regular.height, 32);
    EXPECT_GT(r->TextWidth(Style("Arial", 32, 700), "New level"), regular.width);
}

TEST(TextRecord, FromTextStyleCopiesFieldsAndStopsAtTheRecordEnd) {
    gw::platform::TextStyle record;
    record.colour = 0x800000;
    record.height = -20;
    record.width = 7;
    record.weight = 700;
    record.italic = 1;
    record.underline = 2;
    const FontStyle s = FromTextStyle(record);
    EXPECT_EQ(s.face, "Arial");
    EXPECT_EQ(s.colour, 0x800000u);
    EXPECT_EQ(s.height, -20);
    EXPECT_EQ(s.width, 7);
    EXPECT_EQ(s.weight, 700);
    EXPECT_TRUE(s.italic);
    EXPECT_TRUE(s.underline);

    std::memset(record.faceName, 'M', sizeof record.faceName);  // no NUL in the name
    record.colour = 0x4D4D4D;                                   // the bytes after the name are not part of it
    EXPECT_EQ(FromTextStyle(record).face, std::string(20, 'M'));
    EXPECT_GT(Renderer::CreateSystem()->TextWidth(FromTextStyle(record), "x"), 0);
}

}  // namespace
}  // namespace gw::text
