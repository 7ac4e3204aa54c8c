// OBitmap: image records and bitmap files of every depth, the move redraw rule, drawing and MakeBlank.
#include <filesystem>
#include <fstream>

#include "GraphTest.h"
#include "graph/Otext.h"

namespace cf = gw::clipfile;
using graphtest::GraphTest;
using graphtest::Solid;

namespace {

// Appends the low byte first, so 0x123456 becomes 56 34 12 00.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
}

// An image record head followed by `rows`.
std::string Record(std::int32_t width, std::int32_t height, std::uint32_t key, const std::string& rows) {
    std::string s;
    Put32(s, static_cast<std::uint32_t>(width));
    Put32(s, static_cast<std::uint32_t>(height));
    Put32(s, key);
    s += "\x08\x08\x08";
    // The zero byte is added on its own because appending a string literal stops at its first
    // zero. It brings the head to 16 bytes, the figure the sizes in the tests build on.
    s += '\0';
    return s + rows;
}

// A bitmap file of 2 x 2 pixels, bottom-up, whose stored rows are `rows` (padded by the caller).
std::string BitmapFile(int bits, std::uint32_t compression, const std::string& extra,
                       const std::string& rows) {
    std::string info;
    Put32(info, 40);
    Put32(info, 2);
    Put32(info, 2);
    Put16(info, 1);
    Put16(info, static_cast<std::uint16_t>(bits));
    Put32(info, compression);
    Put32(info, 0);
    Put32(info, 2835);
    Put32(info, 2835);
    // Zero colours used stands for the full palette of the depth, so callers pad their palettes to
    // 2, 16 or 256 entries.
    Put32(info, 0);
    Put32(info, 0);
    std::string file = "BM";
    Put32(file, static_cast<std::uint32_t>(14 + info.size() + extra.size() + rows.size()));
    Put32(file, 0);
    // `extra` is the palette or the channel masks, which sit between the header and the rows and
    // push the pixel offset back: 54 without it, 66 with 12 bytes of masks.
    Put32(file, static_cast<std::uint32_t>(14 + info.size() + extra.size()));
    return file + info + extra + rows;
}

// Missing entries are filled with black. An entry is stored blue, green, red, zero, so 0xFF0000 is
// written as 00 00 FF 00.
std::string Palette(std::initializer_list<std::uint32_t> colours, std::size_t entries) {
    std::string s;
    for (std::uint32_t c : colours) Put32(s, c);
    for (std::size_t i = colours.size(); i < entries; ++i) Put32(s, 0);
    return s;
}

}  // namespace

TEST_F(GraphTest, BitmapImageRecordSizes) {
    auto* bitmap = new OBitmap;
    // A stated size of 16 covers the head alone and must be refused, even though the stream itself
    // holds four more bytes.
    std::istringstream tooShort(Record(1, 1, 0, std::string(4, '\x7f')));
    EXPECT_FALSE(bitmap->LoadStream(tooShort, 16));
    std::istringstream one(Record(1, 1, 0, std::string("\x01\x02\x03\x00", 4)));
    // A stated size of 17 is accepted although the record takes 20 bytes, so the size serves as a
    // lower limit here and not as an exact length.
    ASSERT_TRUE(bitmap->LoadStream(one, 17));
    EXPECT_EQ(bitmap->w, 1);
    EXPECT_EQ(bitmap->h, 1);
    // One pixel takes 3 bytes, and the row is padded to a multiple of 4.
    EXPECT_EQ(bitmap->stride, 4u);
    EXPECT_EQ(bitmap->info->header.bitCount, 24);
    // Four rows of 12 bytes need 48, and the stream holds 20 of them although the stated size of
    // 64 is right. The failed load must also drop the pixels of the earlier good one.
    std::istringstream missingRows(Record(4, 4, 0, std::string(20, '\0')));
    EXPECT_FALSE(bitmap->LoadStream(missingRows, 64));
    EXPECT_FALSE(bitmap->HasPixels());
    // A single row would take over 6 GB, so the dimensions have to be checked against the stated
    // size of 1000.
    std::istringstream huge(Record(0x7FFFFFFF, 0x7FFFFFFF, 0, ""));
    EXPECT_FALSE(bitmap->LoadStream(huge, 1000));
    OGraph::Destroy(bitmap);
}

TEST_F(GraphTest, BitmapWithNegativeHeightIsDrawnTopRowFirst) {
    // Three rows of one pixel, stored red, green, blue.
    std::string rows;
    for (std::uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        rows += static_cast<char>(rgb);
        rows += static_cast<char>(rgb >> 8);
        rows += static_cast<char>(rgb >> 16);
        rows += '\0';
    }
    auto* bitmap = new OBitmap;
    // The key matches none of the three colours, so every row is drawn. The size is exact: a head
    // of 16 and three rows of 4.
    std::istringstream in(Record(1, -3, 0x123456, rows));
    ASSERT_TRUE(bitmap->LoadStream(in, 28));
    EXPECT_EQ(bitmap->h, 3);
    window->AddObject(bitmap);
    window->Redraw();
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(0, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(0, 2), 0x0000FFu);
}

TEST_F(GraphTest, BitmapFilesOfEveryDepthDrawWithTheFirstPixelAsKey) {
    // The first stored pixel (bottom left) becomes the key and is not drawn; the others are red (bottom
    // right), green (top left) and blue (top right).
    const std::string pal = Palette({0x808080, 0xFF0000, 0x00FF00, 0x0000FF}, 16);
    struct Case {
        const char* name;
        std::string file;
        std::uint32_t bottomLeft;  // drawn colour there (0: the key, not drawn)
    };
    // Rows are padded to 4 bytes: two 24-bit pixels take 6 bytes and 2 of padding. The strings
    // carry explicit lengths because they contain zero bytes. In 5-5-5, the bytes 00 7C are
    // 0x7C00, full red; with the 5-6-5 masks full red is 0xF800.
    const Case cases[] = {
        {"24 bits",
         BitmapFile(24, 0, "",
                    std::string("\x40\x40\x40\x00\x00\xFF\x00\x00"
                                "\x00\xFF\x00\xFF\x00\x00\x00\x00",
                                16)),
         0},
        {"32 bits",
         BitmapFile(32, 0, "",
                    std::string("\x40\x40\x40\x00\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 16)),
         0},
        {"16 bits 5-5-5",
         BitmapFile(16, 0, "",
                    std::string("\x08\x21\x00\x7C"
                                "\xE0\x03\x1F\x00",
                                8)),
         0},
        {"16 bits 5-6-5 fields",
         BitmapFile(16, 3, std::string("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12),
                    std::string("\x08\x21\x00\xF8"
                                "\xE0\x07\x1F\x00",
                                8)),
         0},
        {"8 bits",
         BitmapFile(8, 0, Palette({0x808080, 0xFF0000, 0x00FF00, 0x0000FF}, 256),
                    std::string("\x00\x01\x00\x00\x02\x03\x00\x00", 8)),
         0},
        // Below 8 bits the file gives no key: the bitmap keeps the key it had (0 here), so grey is drawn.
        {"4 bits", BitmapFile(4, 0, pal, std::string("\x01\x00\x00\x00\x23\x00\x00\x00", 8)), 0x808080},
    };
    const auto dir = gwtest::FreshTempFolder("bitmaps");
    for (const Case& c : cases) {
        const std::string path = (dir / "b.bmp").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadFile opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        auto* bitmap = new OBitmap;
        ASSERT_TRUE(bitmap->LoadFile(path.c_str())) << c.name;
        EXPECT_EQ(bitmap->w, 2) << c.name;
        EXPECT_EQ(bitmap->h, 2) << c.name;
        window->AddObject(bitmap);
        window->Redraw();
        // For the 16-bit files this also checks that a full channel widens to 255: a bare shift of
        // 31 by 3 would give 248.
        EXPECT_EQ(Pixel(0, 0), 0x00FF00u) << c.name;
        EXPECT_EQ(Pixel(1, 0), 0x0000FFu) << c.name;
        EXPECT_EQ(Pixel(1, 1), 0xFF0000u) << c.name;
        EXPECT_EQ(Pixel(0, 1), c.bottomLeft) << c.name;
        // The bitmap is removed and the window redrawn so that the next case can't pass on pixels
        // left by this one.
        OGraph::Destroy(bitmap);
        window->Redraw();
    }
    // 1 bit: pixels are the high bits first; there is no key, so both palette colours are drawn.
    {
        const std::string path = (dir / "mono.bmp").string();
        // The bottom row 0x40 starts with bits 0 and 1, grey then red; the top row 0x80 starts
        // with 1 and 0, red then grey.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << BitmapFile(
            1, 0, Palette({0x808080, 0xFF0000}, 2), std::string("\x40\x00\x00\x00\x80\x00\x00\x00", 8));
        auto* bitmap = new OBitmap;
        ASSERT_TRUE(bitmap->LoadFile(path.c_str()));
        window->AddObject(bitmap);
        window->Redraw();
        EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
        EXPECT_EQ(Pixel(1, 0), 0x808080u);
        EXPECT_EQ(Pixel(0, 1), 0x808080u);
        EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
        OGraph::Destroy(bitmap);
    }
    // Damaged files are refused.
    for (const std::string& bad :
         {std::string("BM"), BitmapFile(24, 0, "", std::string(10, '\0')),
          BitmapFile(8, 1, "", std::string(8, '\0')), BitmapFile(7, 0, "", std::string(8, '\0'))}) {
        // The list holds a bare signature, 24-bit rows cut to 10 of their 16 bytes, an 8-bit file
        // with compression 1 and no palette, and a depth of 7.
        const std::string path = (dir / "bad.bmp").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        auto* bitmap = new OBitmap;
        EXPECT_FALSE(bitmap->LoadFile(path.c_str()));
        EXPECT_FALSE(bitmap->HasPixels());
        OGraph::Destroy(bitmap);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(GraphTest, BitmapMoveRedrawRule) {
    struct Case {
        float from, to;
        bool redraws;
    };
    // A move redraws when the rounded position changes, and the cases put halves toward zero: 10.5
    // counts as 10, so 10.4 to 10.5 is quiet and 10.5 to 10.6 redraws, while -2.5 and -2.4 both
    // count as -2.
    const Case cases[] = {{10.4f, 10.9f, true},
                          {10.4f, 10.5f, false},
                          {10.5f, 10.6f, true},
                          {-2.5f, -2.4f, false},
                          {3, 3.49f, false}};
    for (const Case& c : cases) {
        auto* bitmap = new OBitmap;
        bitmap->MakeBlank(5, 5);
        window->AddObject(bitmap);
        bitmap->SetPosition(c.from, 0, 0);
        // Notices from adding and first placing the bitmap would spoil the count below.
        window->notices.clear();
        bitmap->SetPosition(c.to, 0, 0);
        // The exact position is stored even when nothing is redrawn, so small moves add up instead
        // of being lost.
        EXPECT_EQ(bitmap->absX, c.to);
        EXPECT_EQ(window->notices.size(), c.redraws ? 2u : 0u) << c.from << " -> " << c.to;
        if (c.redraws) {
            // The hide notice must come first and carry the old rectangle, the show notice the new
            // one, so that both areas get repainted.
            EXPECT_EQ(window->notices[0].kind, OGraph::kHide);
            EXPECT_EQ(window->notices[0].rect.left, c.from);
            EXPECT_EQ(window->notices[1].kind, OGraph::kShow);
            EXPECT_EQ(window->notices[1].rect.left, c.to);
        }
        // ShiftBy follows the same rule.
        window->notices.clear();
        // From 0 to 0.2 the rounded row stays 0; the next shift reaches 1.2, which rounds to 1 and
        // so gives the hide and show pair.
        bitmap->ShiftBy(0, 0.2f, 0);
        EXPECT_TRUE(window->notices.empty());
        bitmap->ShiftBy(0, 1, 0);
        EXPECT_EQ(window->notices.size(), 2u);
        OGraph::Destroy(bitmap);
    }
}

TEST_F(GraphTest, BitmapDrawsAtRoundedPositionsWithinTheClip) {
    auto* bitmap = new OBitmap;
    ASSERT_TRUE(bitmap->LoadImage(Solid(20, 10, 0x336699)));
    window->AddObject(bitmap);
    bitmap->SetPosition(5.5f, 0, 0);
    ORECT clip{0, 0, 100, 100};
    bitmap->Draw(&clip);
    // Draw narrows the caller's rectangle in place and keeps the fractions, while the pixels land
    // on whole columns: 5.5 rounds to 5, so columns 5 to 24 are painted.
    EXPECT_EQ(clip, (ORECT{5.5f, 0, 25.5f, 10}));  // clamped to the bitmap
    EXPECT_EQ(Pixel(4, 0), 0u);
    EXPECT_EQ(Pixel(5, 0), 0x336699u);
    EXPECT_EQ(Pixel(24, 9), 0x336699u);
    EXPECT_EQ(Pixel(25, 0), 0u);

    // A clip inside the bitmap draws only there, from the matching source offset.
    cf::Image stripes = Solid(20, 10, 0x111111);
    for (int y = 0; y < 10; ++y) stripes.setPixel(12, y, 0xEEEEEE);
    ASSERT_TRUE(bitmap->LoadImage(stripes));
    bitmap->SetPosition(30, 20, 0);
    // With the bitmap at (30, 20) this clip starts at source pixel (10, 2), and the light source
    // column 12 lands at x = 42. Right and bottom edges are exclusive, so row 24 stays black. The
    // first draw ended at row 9 and can't disturb these pixels.
    ORECT inner{40, 22, 45, 24};
    bitmap->Draw(&inner);
    EXPECT_EQ(Pixel(42, 22), 0xEEEEEEu);
    EXPECT_EQ(Pixel(41, 23), 0x111111u);
    EXPECT_EQ(Pixel(42, 24), 0u);
    EXPECT_EQ(Pixel(39, 22), 0u);
}

TEST_F(GraphTest, BitmapKeyColourTransparencyAndBlank) {
    cf::Image image = Solid(4, 1, 0xFFFFFF, 0x00FF00);
    image.setPixel(1, 0, 0x00FF00);
    auto* bitmap = new OBitmap;
    ASSERT_TRUE(bitmap->LoadImage(image));
    window->AddObject(bitmap);
    window->Redraw();
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(1, 0), 0u);

    window->notices.clear();
    bitmap->SetTransparency(128);
    // A transparency change leaves the bitmap where it is, so a single show notice is expected and
    // no hide.
    ASSERT_EQ(window->notices.size(), 1u);
    EXPECT_EQ(window->notices[0].kind, OGraph::kShow);
    window->Redraw();
    // White over black at level 128 gives 255 + ((128 * (0 - 255)) >> 8) = 255 - 128 = 127, which
    // is 0x7F.
    EXPECT_EQ(Pixel(0, 0), 0x7F7F7Fu);

    // The width is cut down to 3, not rounded to 4, and the green key of the loaded image must
    // give way to 0.
    bitmap->MakeBlank(3.9f, 2);
    EXPECT_EQ(bitmap->w, 3);
    EXPECT_EQ(bitmap->h, 2);
    EXPECT_EQ(bitmap->keyColour, 0u);
    EXPECT_EQ(bitmap->info->header.bitCount, 24);
    EXPECT_EQ(bitmap->pixels[0], 0);

    // A bitmap with clones cannot be reloaded or blanked; the clone keeps the pixels.
    OGraph* clone = bitmap->Clone();
    // MakeBlank's result isn't checked here, so its refusal is shown by the pixel pointer staying
    // the same. Clone and original use one buffer, and replacing it would pull the pixels from
    // under the clone.
    std::uint8_t* shared = bitmap->pixels;
    EXPECT_FALSE(bitmap->LoadImage(image));
    bitmap->MakeBlank(8, 8);
    EXPECT_EQ(bitmap->pixels, shared);
    EXPECT_EQ(dynamic_cast<OBitmap*>(clone)->pixels, shared);
    OGraph::Destroy(clone);
}
