// The SIMD helper's twins against plain references: word tests, blend, box overlaps and pixel spreading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "canvas/Orect.h"
#include "platform/Simd.h"

namespace {

namespace simd = gw::platform::simd;
// The pattern is three rows long: a three-row test uses it once, and the twelve-row test goes
// through it four times, which checks the wrap back to its first row.
constexpr int kRows = 3, kPatternRows = 3, kLongRows = 12;

// Steps two bytes at a time, so a match counts only when both bytes of an aligned word agree.
// Equal bytes in two neighbouring words are no match. The modulo restarts the pattern after
// patternRows rows.
bool ReferenceAnyWordEqual(const std::uint8_t* p, const std::uint8_t* pattern, int rows, int patternRows) {
    for (int i = 0; i < rows * simd::kRowBytes; i += 2) {
        const int at = i % (patternRows * simd::kRowBytes);
        if (p[i] == pattern[at] && p[i + 1] == pattern[at + 1]) return true;
    }
    return false;
}

// Comparing bytes is enough here, since all words are equal exactly when all bytes are.
bool ReferenceAllWordsEqual(const std::uint8_t* p, const std::uint8_t* pattern, int rows, int patternRows) {
    for (int i = 0; i < rows * simd::kRowBytes; ++i)
        if (p[i] != pattern[i % (patternRows * simd::kRowBytes)]) return false;
    return true;
}

// Rows that differ from the pattern in every word, then in a few chosen places equal to it: none, one
// word, one byte of a word (which must not count), every word.
struct Case {
    std::vector<std::uint8_t> data, pattern;
};

std::vector<Case> Cases() {
    // The fixed seed gives the same cases on each run, so a failure can be repeated.
    std::mt19937 random(2027);
    std::vector<Case> cases;
    for (int round = 0; round < 400; ++round) {
        Case c;
        c.pattern.resize(kPatternRows * simd::kRowBytes);
        for (auto& b : c.pattern) b = static_cast<std::uint8_t>(random());
        c.data.resize(kLongRows * simd::kRowBytes);
        // The XOR value lies between 1 and 255, never 0, so each byte starts out different from
        // its pattern byte; 0x5A with 1 becomes 0x5B.
        for (std::size_t i = 0; i < c.data.size(); ++i)
            c.data[i] = static_cast<std::uint8_t>(c.pattern[i % c.pattern.size()] ^ (1 + random() % 255));
        // An even offset anywhere in the twelve rows. When it falls beyond the third row, the
        // short and the long test expect different answers for the same data.
        const std::size_t word = 2 * (random() % (c.data.size() / 2));
        switch (round % 5) {
            case 1:
                std::memcpy(&c.data[word], &c.pattern[word % c.pattern.size()], 2);
                break;
            case 2:
                // Rounds 2, 12, 22 copy the first byte of the word and rounds 7, 17, 27 the
                // second, so both halves are tried alone.
                c.data[word + round % 2] = c.pattern[(word + round % 2) % c.pattern.size()];
                break;
            case 3:
                for (std::size_t i = 0; i < c.data.size(); ++i) c.data[i] = c.pattern[i % c.pattern.size()];
                break;
            case 4:
                for (std::size_t i = 0; i < c.data.size(); ++i) c.data[i] = c.pattern[i % c.pattern.size()];
                // One flipped bit leaves a single word unequal, the nearest miss for the all-words
                // test; the any-word test must still find a match.
                c.data[word] ^= 0x80;
                break;
            default:
                break;
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(Simd, WordTestsOfBothTwinsMatchThePlainReference) {
    for (const Case& c : Cases()) {
        const std::uint8_t* p = c.data.data();
        const std::uint8_t* pattern = c.pattern.data();
        const bool any = ReferenceAnyWordEqual(p, pattern, kRows, kPatternRows);
        const bool anyLong = ReferenceAnyWordEqual(p, pattern, kLongRows, kPatternRows);
        const bool all = ReferenceAllWordsEqual(p, pattern, kRows, kPatternRows);
        EXPECT_EQ((simd::portable::AnyWordEqual<kRows>(p, pattern)), any);
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        EXPECT_EQ((simd::portable::AnyWordEqual<kLongRows, kPatternRows>(p, pattern)), anyLong);
        EXPECT_EQ((simd::portable::AllWordsEqual<kRows>(p, pattern)), all);
#ifdef GW_SIMD_HAS_SSE2
        EXPECT_EQ((simd::sse2::AnyWordEqual<kRows>(p, pattern)), any);
        EXPECT_EQ((simd::sse2::AnyWordEqual<kLongRows, kPatternRows>(p, pattern)), anyLong);
        EXPECT_EQ((simd::sse2::AllWordsEqual<kRows>(p, pattern)), all);
#endif
    }
}

TEST(Simd, BlendOfBothTwinsIsTheExactFormulaAtEveryLevel) {
    std::mt19937 random(7);
    std::uint8_t over[kRows * simd::kRowBytes], under[sizeof over];
    // The range includes 256 because only that level yields exactly the under bytes; level 0
    // yields the over bytes.
    for (int level = 0; level <= 256; ++level) {
        for (auto& b : over) b = static_cast<std::uint8_t>(random());
        for (auto& b : under) b = static_cast<std::uint8_t>(random());
        over[0] = 0, under[0] = 255, over[1] = 255, under[1] = 0;  // the widest differences both ways
        std::uint8_t expected[sizeof over], portable[sizeof over];
        // The shift rounds a negative product down, not towards zero. At level 128, 0 over 255
        // gives 32640 >> 8 = 127, and 255 over 0 gives 255 - 128 = 127. At level 256 the product
        // reaches 65280, too large for a signed 16-bit value.
        for (std::size_t i = 0; i < sizeof over; ++i)
            expected[i] = static_cast<std::uint8_t>(over[i] + ((level * (under[i] - over[i])) >> 8));
        // Blend writes its result over its first argument, so each twin gets a fresh copy of the
        // under bytes.
        std::memcpy(portable, under, sizeof under);
        simd::portable::Blend<kRows>(portable, over, static_cast<std::uint16_t>(level));
        EXPECT_EQ(0, std::memcmp(portable, expected, sizeof expected)) << "level " << level;
#ifdef GW_SIMD_HAS_SSE2
        std::uint8_t vector[sizeof over];
        std::memcpy(vector, under, sizeof under);
        simd::sse2::Blend<kRows>(vector, over, static_cast<std::uint16_t>(level));
        EXPECT_EQ(0, std::memcmp(vector, expected, sizeof expected)) << "level " << level;
#endif
    }
}

TEST(Simd, OverlapsOfBothTwinsMatchTheRectangleTestAtEveryEdge) {
    // Edges on, inside and outside the rectangle's, and a box whose edges are not numbers.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {-5, 0, 9.5f, 10, 10.5f, 20, 30, nan};
    const ORECT r{10, 10, 20, 20};
    std::mt19937 random(11);
    // Edges are drawn independently, so boxes with right before left or bottom above top occur
    // too, and the twins must agree with ORECT on them.
    for (int round = 0; round < 2000; ++round) {
        simd::Boxes4 boxes;
        unsigned expected = 0;
        for (int k = 0; k < 4; ++k) {
            boxes.left[k] = values[random() % 8];
            boxes.top[k] = values[random() % 8];
            boxes.right[k] = values[random() % 8];
            boxes.bottom[k] = values[random() % 8];
            const ORECT e{boxes.left[k], boxes.top[k], boxes.right[k], boxes.bottom[k]};
            // Box k answers in bit k: overlaps of boxes 0 and 2 alone give 5.
            expected |= static_cast<unsigned>(e.Overlaps(r)) << k;
        }
        EXPECT_EQ(simd::portable::Overlaps(boxes, r.left, r.top, r.right, r.bottom), expected);
#ifdef GW_SIMD_HAS_SSE2
        EXPECT_EQ(simd::sse2::Overlaps(boxes, r.left, r.top, r.right, r.bottom), expected);
#endif
    }
}

TEST(Simd, SpreadOfBothTwinsMatchesThePlainConversionAtEveryWidth) {
    std::mt19937 random(5);
    for (int width = 0; width <= 70; ++width) {
        // The row ends where its allocation ends, so that a read past it would be caught by the sanitizers.
        std::vector<std::uint8_t> in(3 * static_cast<std::size_t>(width));
        for (auto& b : in) b = static_cast<std::uint8_t>(random());
        // The filler's top byte is 0xDE while each expected pixel has 0xFF there, so a pixel left
        // unwritten always shows.
        std::vector<std::uint32_t> expected(width), portable(width, 0xDEADBEEF);
        // Input bytes 1, 2, 3 become 0xFF030201: the first byte ends lowest and the last argument
        // fills the top byte.
        for (int x = 0; x < width; ++x)
            expected[x] = 0xFF000000u | std::uint32_t{in[3 * x + 2]} << 16 |
                          std::uint32_t{in[3 * x + 1]} << 8 | in[3 * x];
        simd::portable::SpreadPixels(in.data(), portable.data(), width, 0xFF000000u);
        EXPECT_EQ(portable, expected) << "width " << width;
#ifdef GW_SIMD_HAS_SSSE3
        if (simd::ssse3::Available()) {
            std::vector<std::uint32_t> shuffled(width, 0xDEADBEEF);
            const int done = simd::ssse3::SpreadPixels(in.data(), shuffled.data(), width, 0xFF000000u);
            // The shuffling twin returns how many pixels it converted: none for rows under 16,
            // otherwise the whole row, including widths such as 17 that are no multiple of 16.
            EXPECT_EQ(done, width < 16 ? 0 : width);
            if (done == width) {
                EXPECT_EQ(shuffled, expected) << "width " << width;
            }
        }
#endif
        // The unqualified entry point must complete the row at each width, including those below
        // 16 where the shuffling twin converts nothing.
        std::vector<std::uint32_t> chosen(width, 0xDEADBEEF);
        simd::SpreadPixels(in.data(), chosen.data(), width, 0xFF000000u);
        EXPECT_EQ(chosen, expected) << "width " << width;
    }
}

}  // namespace
