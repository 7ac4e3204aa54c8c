// The SIMD helper's twins against a plain reference and each other, on random rows with planted matches.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/platform/Simd.h"

namespace {

namespace simd = gw::simd;
// The long length is four times the pattern length, so it makes the pattern wrap, while the short
// length uses it exactly once.
constexpr int kRows = 3, kPatternRows = 3, kLongRows = 12;

bool ReferenceAnyWordEqual(const std::uint8_t* p, const std::uint8_t* pattern, int rows, int patternRows) {
    // Stepping by 2 keeps to whole aligned words: equal bytes at offsets 1 and 2 belong to
    // different words and must not count as a match.
    for (int i = 0; i < rows * simd::kRowBytes; i += 2) {
        const int at = i % (patternRows * simd::kRowBytes);
        if (p[i] == pattern[at] && p[i + 1] == pattern[at + 1]) return true;
    }
    return false;
}

bool ReferenceAllWordsEqual(const std::uint8_t* p, const std::uint8_t* pattern, int rows, int patternRows) {
    for (int i = 0; i < rows * simd::kRowBytes; ++i)
        if (p[i] != pattern[i % (patternRows * simd::kRowBytes)]) return false;
    return true;
}

// Rows that differ from the pattern in every word, then in a few chosen places equal to it: none, one
// word, one byte of a word (which must not count), every word.
struct Case {
    // `data` is kLongRows long, but the short checks read just its first kRows rows, so a match
    // planted further down must be found by the long check alone.
    std::vector<std::uint8_t> data, pattern;
};

std::vector<Case> Cases() {
    // The fixed seed gives the same cases on every run, so a failure can be repeated.
    std::mt19937 random(2027);
    std::vector<Case> cases;
    for (int round = 0; round < 400; ++round) {
        Case c;
        c.pattern.resize(kPatternRows * simd::kRowBytes);
        for (auto& b : c.pattern) b = static_cast<std::uint8_t>(random());
        c.data.resize(kLongRows * simd::kRowBytes);
        // The XOR value lies in 1 to 255 and is never 0, so each byte starts out different from
        // its pattern byte and no match arises by chance.
        for (std::size_t i = 0; i < c.data.size(); ++i)
            c.data[i] = static_cast<std::uint8_t>(c.pattern[i % c.pattern.size()] ^ (1 + random() % 255));
        const std::size_t word = 2 * (random() % (c.data.size() / 2));
        switch (round % 5) {
            case 1:
                std::memcpy(&c.data[word], &c.pattern[word % c.pattern.size()], 2);
                break;
            // The parity of `round` picks the byte: rounds 2 and 12 plant the low byte of the
            // word, rounds 7 and 17 the high one.
            case 2:
                c.data[word + round % 2] = c.pattern[(word + round % 2) % c.pattern.size()];
                break;
            case 3:
                for (std::size_t i = 0; i < c.data.size(); ++i) c.data[i] = c.pattern[i % c.pattern.size()];
                break;
            // Everything matches but one bit of one byte, so the all-words test must fail if that
            // word lies in the rows it reads, while the any-word test must still succeed.
            case 4:
                for (std::size_t i = 0; i < c.data.size(); ++i) c.data[i] = c.pattern[i % c.pattern.size()];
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
        // The extra parentheses are needed because the comma between the template arguments would
        // otherwise split the macro's arguments.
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
    // Level 256 is included, which is why the level needs more than a byte: 0 gives `over`
    // unchanged and 256 gives exactly `under`.
    for (int level = 0; level <= 256; ++level) {
        for (auto& b : over) b = static_cast<std::uint8_t>(random());
        for (auto& b : under) b = static_cast<std::uint8_t>(random());
        over[0] = 0, under[0] = 255, over[1] = 255, under[1] = 0;  // the widest differences both ways
        std::uint8_t expected[sizeof over], portable[sizeof over];
        // The shift rounds down, also below zero: at level 1, over 255 and under 0 give 255 +
        // (-255 >> 8) = 254, but over 0 and under 255 give 0.
        for (std::size_t i = 0; i < sizeof over; ++i)
            expected[i] = static_cast<std::uint8_t>(over[i] + ((level * (under[i] - over[i])) >> 8));
        // Blend overwrites its first argument, so each twin gets its own copy of `under`.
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

}  // namespace
