// Known answers and round trips for the file cipher, its byte permutation and the CRC-32.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/Crc32.h"
#include "storage/Des.h"

namespace gw::storage {
namespace {

using Block = std::array<std::uint8_t, 8>;

Block FromHex(const std::string& hex) {
    Block b{};
    for (std::size_t i = 0; i < 8; ++i)
        b[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return b;
}

std::string ToHex(const std::uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

const std::uint8_t* Key(const char* letters) { return reinterpret_cast<const std::uint8_t*>(letters); }

TEST(DesQ, MovesBitPairsEndForEndAndUndoesItself) {
    EXPECT_EQ(DesQ(0x01), 0x40);
    EXPECT_EQ(DesQ(0x80), 0x02);
    EXPECT_EQ(DesQ(0x0F), 0xF0);
    EXPECT_EQ(DesQ(0x00), 0x00);
    EXPECT_EQ(DesQ(0xFF), 0xFF);
    EXPECT_EQ(DesQ(0x1B), 0xE4);  // groups 00 01 10 11 become 11 10 01 00
    for (int b = 0; b < 256; ++b) EXPECT_EQ(DesQ(DesQ(static_cast<std::uint8_t>(b))), b);
}

struct DesVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(DesStandardBlock, PublishedKnownAnswers) {
    const DesVector vectors[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.key);
        const Block key = FromHex(v.key), plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        Block out{};
        DesStandardBlock(key.data(), plain.data(), out.data(), false);
        EXPECT_EQ(out, cipher);
        DesStandardBlock(key.data(), cipher.data(), out.data(), true);
        EXPECT_EQ(out, plain);
    }
}

// Sixteen alternating encipherments and decipherments, each keyed by the block itself, reach a
// published value only if every S-box entry and permutation is right.
TEST(DesStandardBlock, IteratedKnownAnswer) {
    Block x = FromHex("9474B8E8C73BCA7D");
    for (int i = 0; i < 16; ++i) {
        const Block key = x;
        DesStandardBlock(key.data(), x.data(), x.data(), i % 2 == 1);
    }
    EXPECT_EQ(x, FromHex("1B1A2DDB4C642438"));
}

// The first cipher block of an 8-byte text is E_K(text), which must be Q(DES_K(Q(text))).
TEST(DesEncipher, FirstBlockIsStandardCipherInsideByteSwap) {
    const char* keys[] = {"quillfen", "abcdefgh", "zzzzzzzz"};
    const Block texts[] = {FromHex("0123456789ABCDEF"), FromHex("0000000000000000"),
                           FromHex("31093109343509FF")};
    for (const char* k : keys) {
        for (const Block& text : texts) {
            std::uint8_t out[16];
            ASSERT_EQ(DesEncipher(text.data(), 8, out, sizeof out, Key(k)), 16);
            Block q{};
            for (int i = 0; i < 8; ++i) q[i] = DesQ(text[i]);
            DesStandardBlock(Key(k), q.data(), q.data(), false);
            for (auto& b : q) b = DesQ(b);
            EXPECT_EQ(ToHex(out, 8), ToHex(q.data(), 8)) << k;
        }
    }
    // ... which is not the standard cipher's output.
    const Block key = FromHex("133457799BBCDFF1"), text = FromHex("0123456789ABCDEF");
    std::uint8_t out[16];
    DesEncipher(text.data(), 8, out, sizeof out, key.data());
    EXPECT_EQ(ToHex(out, 8), "aab8408c1eb3ab9e");
    EXPECT_NE(ToHex(out, 8), "85e813540f0ab405");
}

// A whole progress line whose length is not a multiple of 8 enciphers deterministically (the
// partial last block is filled from the previous cipher block); the expected bytes were computed
// independently from the standard cipher in CBC mode with Q around every byte.
TEST(DesEncipher, ProgressLineKnownAnswer) {
    std::string line = "1\t1\t45\t";
    for (int i = 0; i < 9; ++i) line += "1000\t";
    ASSERT_EQ(line.size(), 52u);
    std::vector<std::uint8_t> out(60);
    ASSERT_EQ(
        DesEncipher(reinterpret_cast<const std::uint8_t*>(line.data()), 52, out.data(), 60, Key("abcdefgh")),
        56);
    EXPECT_EQ(ToHex(out.data(), 56),
              "da5a603746f725d17a3aae280aa260e7bf31f8a1d6690230c7106dae04e91438019af3ebf2254998"
              "5f8588c2206d64b2f9f2334aa2045918");
}

TEST(DesCipher, RoundTripsEveryLengthUpTo40) {
    for (int length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> text(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) text[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const int expected = length - length % 8 + 8;
        std::vector<std::uint8_t> cipher(static_cast<std::size_t>(length) + 8);
        ASSERT_EQ(DesEncipher(text.data(), length, cipher.data(), length + 8, Key("quillfen")), expected);

        std::vector<std::uint8_t> plain(cipher.size() + 8);
        ASSERT_EQ(DesDecipher(cipher.data(), expected, plain.data(), static_cast<int>(plain.size()),
                              Key("quillfen")),
                  length);
        EXPECT_TRUE(std::equal(text.begin(), text.end(), plain.begin()));
        EXPECT_EQ(plain[expected - 1], length % 8) << "length marker";
        // Another key gives another text (or a length marker out of range).
        const int other = DesDecipher(cipher.data(), expected, plain.data(), static_cast<int>(plain.size()),
                                      Key("quillfex"));
        if (length > 0) {
            EXPECT_TRUE(other != length || !std::equal(text.begin(), text.end(), plain.begin()));
        }
    }
}

TEST(DesEncipher, RepeatsOnlyWhereNoFillerIsDrawn) {
    std::uint8_t text[24];
    for (int i = 0; i < 24; ++i) text[i] = static_cast<std::uint8_t>(i);
    std::uint8_t a[32], b[32];
    // 13 bytes: the partial block is filled from the first cipher block.
    DesEncipher(text, 13, a, 32, Key("quillfen"));
    DesEncipher(text, 13, b, 32, Key("quillfen"));
    EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
    // 16 bytes: the text blocks repeat, the extra filler block need not.
    DesEncipher(text, 16, a, 32, Key("quillfen"));
    DesEncipher(text, 16, b, 32, Key("quillfen"));
    EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
}

TEST(DesCipher, SizeQueriesAndShortInputsWriteNothing) {
    std::uint8_t text[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::uint8_t out[32];
    std::fill(std::begin(out), std::end(out), 0xAA);
    EXPECT_EQ(DesEncipher(text, 9, out, 15, Key("quillfen")), 16);
    EXPECT_EQ(DesEncipher(text, 0, out, 7, Key("quillfen")), 8);
    EXPECT_EQ(DesEncipher(text, -1, out, 32, Key("quillfen")), 0);
    EXPECT_EQ(DesDecipher(text, 7, out, 32, Key("quillfen")), 0);
    EXPECT_EQ(DesDecipher(text, 9, out, 7, Key("quillfen")), 8);
    EXPECT_EQ(DesDecipher(text, 9, out, 0, Key("quillfen")), 8);
    for (std::uint8_t b : out) ASSERT_EQ(b, 0xAA);
}

TEST(DesDecipher, IgnoresBytesAfterTheLastWholeBlock) {
    const std::uint8_t text[5] = {'h', 'e', 'l', 'l', 'o'};
    std::uint8_t cipher[16] = {};
    ASSERT_EQ(DesEncipher(text, 5, cipher, 16, Key("quillfen")), 8);
    for (int extra = 1; extra <= 7; ++extra) {
        cipher[8 + extra - 1] = static_cast<std::uint8_t>(0x5A + extra);
        std::uint8_t plain[16];
        ASSERT_EQ(DesDecipher(cipher, 8 + extra, plain, 16, Key("quillfen")), 5);
        EXPECT_EQ(std::string(plain, plain + 5), "hello");
    }
}

TEST(Crc32, CheckValuesAndEmptyInput) {
    const auto* digits = reinterpret_cast<const std::uint8_t*>("123456789");
    EXPECT_EQ(Crc32(digits, 9), 0xFC891918u);
    EXPECT_EQ(Crc32(digits, 9, 0x04C11DB7u), 0xFC891918u);
    EXPECT_EQ(Crc32(digits, 0), 0u);
    EXPECT_EQ(Crc32(digits, -3), 0u);
    // Another polynomial gets its own table and leaves the state file's table undisturbed; both
    // agree with the bit-by-bit definition.
    const auto bitwise = [](const std::uint8_t* p, int n, std::uint32_t poly) {
        std::uint32_t r = 0xFFFFFFFFu;
        for (int i = 0; i < n; ++i) {
            r ^= std::uint32_t{p[i]} << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ poly : r << 1;
        }
        return ~r;
    };
    EXPECT_EQ(Crc32(digits, 9, 0x1EDC6F41u), bitwise(digits, 9, 0x1EDC6F41u));
    EXPECT_EQ(Crc32(digits, 9), 0xFC891918u);
    std::uint8_t all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Crc32(all, 256), bitwise(all, 256, kCrc32Polynomial));
}

}  // namespace
}  // namespace gw::storage
