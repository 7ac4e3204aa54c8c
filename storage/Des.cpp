// The file cipher: standard DES rounds driven by lookup tables, wrapped in the byte permutation Q,
// chained in CBC mode with an all-zero initial block and a length marker in the last block.
#include "storage/Des.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <random>

namespace gw::storage {
namespace {

// ---- The published tables; every entry is a 1-based bit number, bit 1 the most significant ----

constexpr std::array<int, 64> kInitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::array<int, 64> kFinalPermutation = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

constexpr std::array<int, 56> kPermutedChoice1 = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                                  10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                                  63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                                  14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::array<int, 48> kPermutedChoice2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::array<int, 16> kKeyShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// The expansion E: group j of the 48 output bits is input bits 4j .. 4j+5, wrapping around the
// 32-bit half. The rounds use that regularity (a rotation per group) instead of this table; it is
// kept to check the shortcut against.
constexpr std::array<int, 48> kExpansion = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                            12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                            22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::array<int, 32> kPermutationP = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                               2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// S1 to S8, each four rows of sixteen columns.
constexpr std::uint8_t kSBoxes[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                             {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                             {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                             {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                            {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                             {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                             {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                             {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                            {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                             {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                             {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                             {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                            {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                             {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                             {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                             {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                            {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                             {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                             {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                             {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                            {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                             {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                             {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                             {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                            {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                             {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                             {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                             {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                            {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                             {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                             {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                             {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Every row of every S-box is a permutation of 0..15; a mistyped entry breaks that.
constexpr bool SBoxRowsArePermutations() {
    for (const auto& box : kSBoxes) {
        for (const auto& row : box) {
            unsigned seen = 0;
            for (std::uint8_t v : row) seen |= 1u << v;
            if (seen != 0xFFFFu) return false;
        }
    }
    return true;
}
static_assert(SBoxRowsArePermutations());

// ---- Bit helpers: `width`-bit values, bit 1 the most significant ----

constexpr std::uint64_t Permute(std::uint64_t in, int inWidth, const int* table, int outWidth) {
    std::uint64_t out = 0;
    for (int i = 0; i < outWidth; ++i) {
        out = (out << 1) | ((in >> (inWidth - table[i])) & 1u);
    }
    return out;
}

constexpr std::uint32_t RotateLeft(std::uint32_t v, int n) {
    n &= 31;
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

std::uint64_t LoadBigEndian(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

void StoreBigEndian(std::uint64_t v, std::uint8_t* p) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
}

// The working tables of one cipher call, built from the published tables and the key.
class DesWorkingTables {
public:
    explicit DesWorkingTables(const std::uint8_t key[8]) {
        BuildPermutation(kInitialPermutation, initial_);
        BuildPermutation(kFinalPermutation, final_);
        BuildSBoxP();
        BuildKeySchedule(key);
    }

    std::uint64_t Transform(std::uint64_t block, bool decipher) const {
        const std::uint64_t permuted = ApplyPermutation(initial_, block);
        std::uint32_t left = static_cast<std::uint32_t>(permuted >> 32);
        std::uint32_t right = static_cast<std::uint32_t>(permuted);
        for (int round = 0; round < 16; ++round) {
            const auto& subkey = subkeys_[decipher ? 15 - round : round];
            const std::uint32_t next = left ^ RoundFunction(right, subkey);
            left = right;
            right = next;
        }
        // The halves are swapped after the last round.
        return ApplyPermutation(final_, (std::uint64_t{right} << 32) | left);
    }

private:
    using NibbleTable = std::array<std::array<std::uint64_t, 16>, 16>;

    // table[p][v]: the output bits that input nibble p (0 = the top nibble) contributes when it holds v.
    // Built from the image of each single input bit, so each entry is a few ORs.
    static void BuildPermutation(const std::array<int, 64>& perm, NibbleTable& table) {
        std::array<std::uint64_t, 64> image{};  // image[k]: output of input bit k + 1 alone
        for (int i = 0; i < 64; ++i) image[perm[i] - 1] |= std::uint64_t{1} << (63 - i);
        for (int position = 0; position < 16; ++position) {
            // Each value adds its lowest set bit to an entry already built.
            table[position][0] = 0;
            for (int value = 1; value < 16; ++value) {
                const int low = value & -value;  // 1, 2, 4 or 8: input bits 4p+4 .. 4p+1
                const int bit = 4 * position + 3 - std::countr_zero(static_cast<unsigned>(low));
                table[position][value] = table[position][value ^ low] | image[bit];
            }
        }
    }

    static std::uint64_t ApplyPermutation(const NibbleTable& table, std::uint64_t in) {
        std::uint64_t out = 0;
        for (int position = 0; position < 16; ++position) {
            out |= table[position][(in >> (60 - 4 * position)) & 0xF];
        }
        return out;
    }

    // sboxP_[j][b]: S-box j applied to the 6-bit group b (b's top bit is the group's first bit), its
    // 4 output bits placed at bits 4j+1 .. 4j+4 of the half, then permuted by P.
    void BuildSBoxP() {
        std::array<std::uint32_t, 32> image{};  // image[k]: P of input bit k + 1 alone
        for (int i = 0; i < 32; ++i) image[kPermutationP[i] - 1] |= std::uint32_t{1} << (31 - i);
        for (int j = 0; j < 8; ++j) {
            for (int b = 0; b < 64; ++b) {
                const int row = ((b >> 4) & 2) | (b & 1);
                const int column = (b >> 1) & 0xF;
                const int s = kSBoxes[j][row][column];
                std::uint32_t out = 0;
                for (int bit = 0; bit < 4; ++bit) {
                    if (s & (8 >> bit)) out |= image[4 * j + bit];
                }
                sboxP_[j][b] = out;
            }
        }
    }

    void BuildKeySchedule(const std::uint8_t key[8]) {
        const std::uint64_t cd = Permute(LoadBigEndian(key), 64, kPermutedChoice1.data(), 56);
        std::uint32_t c = static_cast<std::uint32_t>(cd >> 28) & 0x0FFFFFFF;
        std::uint32_t d = static_cast<std::uint32_t>(cd) & 0x0FFFFFFF;
        const auto rotate28 = [](std::uint32_t v, int n) {
            return ((v << n) | (v >> (28 - n))) & 0x0FFFFFFF;
        };
        for (int round = 0; round < 16; ++round) {
            c = rotate28(c, kKeyShifts[round]);
            d = rotate28(d, kKeyShifts[round]);
            const std::uint64_t joined = (std::uint64_t{c} << 28) | d;
            const std::uint64_t subkey = Permute(joined, 56, kPermutedChoice2.data(), 48);
            for (int j = 0; j < 8; ++j) {
                subkeys_[round][j] = static_cast<std::uint8_t>((subkey >> (42 - 6 * j)) & 0x3F);
            }
        }
    }

    // f(R, K): group j of E(R) is the 6 bits starting at bit 4j (cyclic), brought to the top by a
    // rotation; each group, XORed with its subkey group, picks one word of the S-box/P tables.
    std::uint32_t RoundFunction(std::uint32_t right, const std::array<std::uint8_t, 8>& subkey) const {
        std::uint32_t out = 0;
        for (int j = 0; j < 8; ++j) {
            const std::uint32_t group = (RotateLeft(right, 4 * j + 31) >> 26) & 0x3F;
            out ^= sboxP_[j][group ^ subkey[j]];
        }
        return out;
    }

    NibbleTable initial_{};
    NibbleTable final_{};
    std::array<std::array<std::uint32_t, 64>, 8> sboxP_{};
    std::array<std::array<std::uint8_t, 8>, 16> subkeys_{};
};

// The rotation shortcut in RoundFunction must pick exactly the expansion's bits.
constexpr bool ExpansionMatchesRotation() {
    for (int j = 0; j < 8; ++j) {
        for (int k = 0; k < 6; ++k) {
            const int bit = (4 * j + k + 31) % 32 + 1;  // bit 4j+k, cyclic, 1-based
            if (kExpansion[6 * j + k] != bit) return false;
        }
    }
    return true;
}
static_assert(ExpansionMatchesRotation());

// E_K and D_K: the standard transform with Q applied to every byte before and after.
void TransformBlock(const DesWorkingTables& tables, std::uint8_t block[8], bool decipher) {
    for (int i = 0; i < 8; ++i) block[i] = DesQ(block[i]);
    StoreBigEndian(tables.Transform(LoadBigEndian(block), decipher), block);
    for (int i = 0; i < 8; ++i) block[i] = DesQ(block[i]);
}

// Filler bytes carry no meaning; a generator private to the cipher keeps them defined without
// touching any generator the rest of the program seeds and draws from.
std::uint8_t FillerByte() {
    thread_local std::minstd_rand generator = [] {
        std::uint32_t seed = 0x9E3779B9u;
        try {
            seed ^= std::random_device{}();
        } catch (...) {
            // No entropy source: a fixed seed is fine for meaningless filler.
        }
        return std::minstd_rand(seed);
    }();
    return static_cast<std::uint8_t>(generator());
}

}  // namespace

void DesStandardBlock(const std::uint8_t key[8], const std::uint8_t in[8], std::uint8_t out[8],
                      bool decipher) {
    const DesWorkingTables tables(key);
    StoreBigEndian(tables.Transform(LoadBigEndian(in), decipher), out);
}

int DesEncipher(const std::uint8_t* in, int length, std::uint8_t* out, int capacity,
                const std::uint8_t key[8]) {
    if (length < 0 || length > INT_MAX - 8) return 0;
    const int total = length - length % 8 + 8;
    if (capacity < total) return total;

    const DesWorkingTables tables(key);
    std::uint8_t block[8];
    for (auto& b : block) b = FillerByte();
    std::uint8_t prev[8] = {};

    const auto encipherBlock = [&](int offset) {
        for (int i = 0; i < 8; ++i) block[i] ^= prev[i];
        TransformBlock(tables, block, false);
        std::memcpy(prev, block, 8);
        std::memcpy(out + offset, block, 8);
    };

    for (int offset = 0; offset < length; offset += 8) {
        const int n = length - offset < 8 ? length - offset : 8;
        std::memcpy(block, in + offset, static_cast<std::size_t>(n));
        // In a partial last block bytes n..6 keep what the working block held: the previous
        // ciphertext block, or fresh filler when this is the first block.
        if (n < 8) block[7] = static_cast<std::uint8_t>(n);
        encipherBlock(offset);
    }
    if (length % 8 == 0) {
        for (int i = 0; i < 7; ++i) block[i] = FillerByte();
        block[7] = 0;
        encipherBlock(total - 8);
    }
    return total;
}

int DesDecipher(const std::uint8_t* in, int length, std::uint8_t* out, int capacity,
                const std::uint8_t key[8]) {
    const int full = length - length % 8;
    if (full < 8) return 0;
    if (capacity <= 0 || capacity < full) return full;

    const DesWorkingTables tables(key);
    std::uint8_t prev[8] = {};
    std::uint8_t block[8];
    for (int offset = 0; offset < full; offset += 8) {
        std::memcpy(block, in + offset, 8);
        TransformBlock(tables, block, true);
        for (int i = 0; i < 8; ++i) block[i] ^= prev[i];
        std::memcpy(prev, in + offset, 8);
        std::memcpy(out + offset, block, 8);
    }
    const int marker = static_cast<std::int8_t>(out[full - 1]);
    return full - 8 + marker;
}

}  // namespace gw::storage
