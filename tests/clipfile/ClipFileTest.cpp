// Clip file reader and writer: round trips, malformed files refused with a reason, and bitmap files.
#include "clipfile/ClipFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace cf = gw::clipfile;

namespace {

// Little-endian patching of a byte vector, used to damage valid files in place.
void Poke32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    // Least significant byte first, so 0x88 is stored as 88 00 00 00. The index is not checked: at
    // + 3 must lie inside the vector.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Poke16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Two images (3 x 2 and 1 x 1) and three frames, the last with commands 3, 1.
cf::Clip SampleClip() {
    cf::Clip clip;
    clip.rate = 12.5f;
    cf::Image a = cf::Image::Make24(3, 2, 0x00FF00FF);
    // The factor runs from 1 to 6, so the six pixels all differ and the largest, 0x60C120, still
    // fits in 24 bits. Swapped rows or columns would therefore show up in a comparison.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            a.setPixel(x, y, static_cast<std::uint32_t>(0x102030 * (1 + x + 3 * y)) & 0xFFFFFF);
    cf::Image b = cf::Image::Make24(1, 1, 0);
    b.setPixel(0, 0, 0xABCDEF);
    clip.images = {a, b};
    // The frames carry no, one and two commands, so their records differ in length and a reader
    // that steps by a fixed size would lose its place. The fourth value indexes clip.images, so it
    // must be 0 or 1 here.
    clip.frames = {{1.5, -2, 3, 0, {}}, {0, 0, 0, 1, {7}}, {4, 5, 6, 0, {3, 1}}};
    return clip;
}

}  // namespace

TEST(Clipfile, RoundTripKeepsEveryField) {
    const cf::Clip in = SampleClip();
    cf::Clip out;
    std::string why;
    // An assertion rather than an expectation, because the lines below index into the lists that a
    // failed read leaves empty.
    ASSERT_TRUE(cf::ReadClip(cf::WriteClip(in), out, why)) << why;
    // 12.5 is exact in binary, so the stored rate can be compared for equality, while FrameRate()
    // drops the fraction.
    EXPECT_EQ(out.rate, 12.5f);
    EXPECT_EQ(out.FrameRate(), 12);
    ASSERT_EQ(out.images.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(out.images[i].width, in.images[i].width);
        EXPECT_EQ(out.images[i].height, in.images[i].height);
        EXPECT_EQ(out.images[i].key, in.images[i].key);
        EXPECT_EQ(out.images[i].bits(), 24);
        EXPECT_EQ(out.images[i].pixels, in.images[i].pixels);
    }
    ASSERT_EQ(out.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out.frames[i].x, in.frames[i].x);
        EXPECT_EQ(out.frames[i].y, in.frames[i].y);
        EXPECT_EQ(out.frames[i].z, in.frames[i].z);
        EXPECT_EQ(out.frames[i].image, in.frames[i].image);
        EXPECT_EQ(out.frames[i].commands, in.frames[i].commands);
    }
}

TEST(Clipfile, WriterConvertsOtherDepthsTo24Bits) {
    cf::Image img;
    img.width = 2;
    img.height = -1;  // top row first
    img.channels[0] = 5;
    img.channels[1] = 6;
    img.channels[2] = 5;
    img.key = 0xF800;  // pure red at 5-6-5
    // Two pixels of 5 + 6 + 5 = 16 bits fill one row of 4 bytes, which needs no padding.
    img.pixels.assign(4, 0);
    img.setPixel(0, 0, 0xF800);
    img.setPixel(1, 0, 0x07E0);
    cf::Clip clip;
    clip.images = {img};
    cf::Clip out;
    std::string why;
    ASSERT_TRUE(cf::ReadClip(cf::WriteClip(clip), out, why)) << why;
    const cf::Image& got = out.images[0];
    EXPECT_EQ(got.bits(), 24);
    EXPECT_EQ(got.key, 0xFF0000u);
    EXPECT_EQ(got.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(got.pixel(1, 0), 0x00FF00u);
    // The key has to be widened in the same way as the pixels, or the transparent pixel would no
    // longer match it after conversion.
    EXPECT_TRUE(cf::IsKey(got, got.pixel(0, 0)));
}

TEST(Clipfile, SkippedEntriesGetNoNumberAndRatesAreTruncated) {
    cf::Clip clip = SampleClip();
    // Width 2 occurs in neither sample image (3 and 1), so it identifies this entry after the
    // renumbering.
    clip.images.push_back(cf::Image::Make24(2, 2));
    clip.frames = {{0, 0, 0, 1, {}}};
    std::vector<std::uint8_t> bytes = cf::WriteClip(clip);
    // Entries are 12 bytes each after the 32-byte header, with the type at byte 8 of an entry: 32
    // + 12 + 8 = 52.
    Poke16(bytes, 32 + 12 * 1 + 8, 2);  // the middle entry becomes type 2
    // The rate is a float at byte 20 of the header; a negative one must be reported as 0.
    Poke32(bytes, 20, std::bit_cast<std::uint32_t>(-3.0f));
    cf::Clip out;
    std::string why;
    ASSERT_TRUE(cf::ReadClip(bytes, out, why)) << why;
    ASSERT_EQ(out.images.size(), 2u);
    EXPECT_EQ(out.images[1].width, 2);  // the third entry is image 1
    EXPECT_EQ(out.FrameRate(), 0);
}

// Every damaged file is refused with a reason; none reads out of bounds (checked under the sanitizers).
TEST(Clipfile, MalformedFilesAreRefused) {
    const std::vector<std::uint8_t> good = cf::WriteClip(SampleClip());
    // The two image entries take 24 bytes, so the first frame record starts at 56.
    const std::size_t entry0 = 32, frame0 = 32 + 2 * 12;
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Offsets used below: the header has the table length at 8, the image count at 24 and the
    // frame count at 28. A frame holds x, y and z as doubles, then the image number at 24 and the
    // command count at 26. Poking the upper half of a double is enough: 0x7FF80000 makes x a NaN,
    // and 0x7E000000 makes z about 2 to the power 993, finite but huge. With two images, 2 is the
    // first number out of range, and 0xFFFF reads as -1.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"short header", [](auto& b) { b.resize(31); }},
        {"mark 0x88", [](auto& b) { Poke32(b, 0, 0x88); }},
        {"table past end", [](auto& b) { Poke32(b, 8, static_cast<std::uint32_t>(b.size())); }},
        {"huge table", [](auto& b) { Poke32(b, 8, 0xFFFFFFFF); }},
        {"negative image count", [](auto& b) { Poke32(b, 24, 0xFFFFFFFF); }},
        {"negative frame count", [](auto& b) { Poke32(b, 28, 0x80000000); }},
        {"huge image count", [](auto& b) { Poke32(b, 24, 0x7FFFFFFF); }},
        {"huge frame count", [](auto& b) { Poke32(b, 28, 0x7FFFFFFF); }},
        {"table shorter than records", [](auto& b) { Poke32(b, 8, 2 * 12 + 32); }},
        {"commands past table", [=](auto& b) { Poke16(b, frame0 + 26, 0xFFFF); }},
        {"image number too large", [=](auto& b) { Poke16(b, frame0 + 24, 2); }},
        {"negative image number", [=](auto& b) { Poke16(b, frame0 + 24, 0xFFFF); }},
        {"frame x not a number", [=](auto& b) { Poke32(b, frame0 + 4, 0x7FF80000); }},
        {"frame z huge", [=](auto& b) { Poke32(b, frame0 + 20, 0x7E000000); }},
        {"record offset past end", [=](auto& b) { Poke32(b, entry0, 0xFFFFFFF0); }},
        {"record size 16", [=](auto& b) { Poke32(b, entry0 + 4, 16); }},
        {"record at end of file", [=](auto& b) { Poke32(b, entry0, static_cast<std::uint32_t>(b.size())); }},
        {"pixels past end", [](auto& b) { b.resize(b.size() - 1); }},
        {"width times bits overflows",
         [=](auto& b) {
             // The entry's first field is the record's offset from the start of the file.
             const std::uint32_t rec =
                 b[entry0] | b[entry0 + 1] << 8 | b[entry0 + 2] << 16 | b[entry0 + 3] << 24;
             Poke32(b, rec, 0x7FFFFFFF);
             // As a signed height this is the lowest int, which has no positive counterpart.
             Poke32(b, rec + 4, 0x80000000);
         }},
        {"zero width",
         [=](auto& b) {
             // Two bytes are enough, since the sample file is far shorter than 65536 bytes.
             const std::uint32_t rec = b[entry0] | b[entry0 + 1] << 8;
             Poke32(b, rec, 0);
         }},
        {"unsupported depth",
         [=](auto& b) {
             const std::uint32_t rec = b[entry0] | b[entry0 + 1] << 8;
             b[rec + 12] = 200;
         }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so no refusal can be owed to an earlier case.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        cf::Clip out;
        std::string why;
        EXPECT_FALSE(cf::ReadClip(bytes, out, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        // A refusal must also leave nothing half read in the clip, even when the fault lies in a
        // late record.
        EXPECT_TRUE(out.images.empty() && out.frames.empty()) << c.name;
    }
}

TEST(Clipfile, ImageRecordSizeRules) {
    // 17 bytes of record with a 1 x 1 24-bit image: the pixel row (4 bytes) is read past the record size.
    std::vector<std::uint8_t> rec(20, 0);
    Poke32(rec, 0, 1);
    Poke32(rec, 4, 1);
    rec[12] = rec[13] = rec[14] = 8;
    cf::Image img;
    std::string why;
    EXPECT_TRUE(cf::ReadImageRecord(rec, 17, img, why)) << why;
    EXPECT_EQ(img.pixels.size(), 4u);
    // Same bytes, but a size of 16 covers only the fields before the pixels, so it is refused
    // whatever the buffer holds.
    EXPECT_FALSE(cf::ReadImageRecord(rec, 16, img, why));
    // A negative height marks top-down row order; rows() must give its magnitude.
    Poke32(rec, 4, static_cast<std::uint32_t>(-1));
    ASSERT_TRUE(cf::ReadImageRecord(rec, 20, img, why));
    EXPECT_EQ(img.rows(), 1u);
}
