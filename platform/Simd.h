// The pixel code's one SIMD helper, 16 bytes at a time: 16-bit words compared with a pattern (the test that
// tells the 24-bit blitter which blocks may hold key pixels), bytes blended at a level, and four boxes
// tested against one rectangle (which display entries a dirty rectangle meets); and the back buffer's
// 3-byte pixels spread into the 32-bit words of a window surface.
//
// Twins with the same answers: `sse2` (x86 vector registers, used wherever the compiler targets SSE2:
// every x86-64 build and the 32-bit Windows build, which is compiled with -msse2) and `portable` (64-bit
// words, used everywhere else, such as the browser build); for the spread, `ssse3` (a byte shuffle,
// which SSE2 lacks: chosen while running, on the processors that have it) and `portable`. The tests run
// the twins on the same inputs. The functions a caller uses are the ones in gw::platform::simd itself.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define GW_SIMD_HAS_SSE2 1
#endif
// The loops over a block's rows are unrolled by request (`#pragma GCC unroll`, which GCC and clang both
// read): they stand in the blitter's innermost loop, and -O2 builds left them rolled, with the pattern
// reloaded every row, at half the speed.
// The shuffle needs the compilers' per-function target attribute and processor check.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define GW_SIMD_HAS_SSSE3 1
#endif

namespace gw::platform::simd {

// The bytes of one row: what one vector register holds.
constexpr int kRowBytes = 16;

// Four boxes, edge by edge: box k is (left[k], top[k], right[k], bottom[k]).
struct Boxes4 {
    float left[4], top[4], right[4], bottom[4];
};

namespace portable {

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether any 16-bit word of the kRows rows at p equals the word at the same place of `pattern`, which
// holds kPatternRows rows and repeats after them. A word
// of x = data ^ pattern is zero exactly where the two are equal; (x - 1) & ~x has a word's top bit set
// for the lowest zero word of x at least, and for no word when none is zero, so the test is exact.
template <int kRows, int kPatternRows = kRows>
inline bool AnyWordEqual(const std::uint8_t* p, const std::uint8_t* pattern) {
    constexpr std::uint64_t kOnes = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
    std::uint64_t found = 0;
#pragma GCC unroll 16
    for (int i = 0; i < kRows * kRowBytes; i += 8) {
        const std::uint64_t x = Load64(p + i) ^ Load64(pattern + i % (kPatternRows * kRowBytes));
        found |= (x - kOnes) & ~x & kTops;
    }
    return found != 0;
}

// Whether every byte of the kRows rows at p equals `pattern`'s (which repeats after kPatternRows rows).
template <int kRows, int kPatternRows = kRows>
inline bool AllWordsEqual(const std::uint8_t* p, const std::uint8_t* pattern) {
    std::uint64_t differ = 0;
#pragma GCC unroll 16
    for (int i = 0; i < kRows * kRowBytes; i += 8)
        differ |= Load64(p + i) ^ Load64(pattern + i % (kPatternRows * kRowBytes));
    return differ == 0;
}

// Each of the kRows rows' bytes at d becomes s + floor(level * (d - s) / 256), level at most 256: the
// numerator 256 * s + level * (d - s) lies in 0 .. 256 * 255, so 16-bit arithmetic that wraps on the
// way still ends on the exact value.
template <int kRows>
inline void Blend(std::uint8_t* d, const std::uint8_t* s, std::uint16_t level) {
    for (int i = 0; i < kRows * kRowBytes; ++i) {
        const auto difference = static_cast<std::uint16_t>(d[i] - s[i]);
        d[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>((s[i] << 8) + level * difference) >> 8);
    }
}

// Bit k set where box k overlaps the rectangle (left, top, right, bottom): none of the four
// comparisons that keep two boxes apart holds. A comparison with a value that is not a number never
// holds, in both twins alike.
inline unsigned Overlaps(const Boxes4& boxes, float left, float top, float right, float bottom) {
    unsigned bits = 0;
    for (int k = 0; k < 4; ++k) {
        const bool apart = bottom <= boxes.top[k] || boxes.right[k] <= left || boxes.bottom[k] <= top ||
                           right <= boxes.left[k];
        bits |= static_cast<unsigned>(!apart) << k;
    }
    return bits;
}

// Spreads `width` pixels of three bytes (blue, green, red) into 32-bit words with red in bits 16-23,
// green in 8-15 and blue in 0-7, each or-ed with `alpha`. On a little-endian machine four pixels are
// three whole words, b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3, and become four words by shifts and masks.
inline void SpreadPixels(const std::uint8_t* in, std::uint32_t* out, int width, std::uint32_t alpha) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= width; x += 4, in += 12) {
            std::uint32_t w0, w1, w2;
            std::memcpy(&w0, in, 4);
            std::memcpy(&w1, in + 4, 4);
            std::memcpy(&w2, in + 8, 4);
            out[x] = (w0 & 0xFFFFFFu) | alpha;
            out[x + 1] = (w0 >> 24 | (w1 & 0xFFFFu) << 8) | alpha;
            out[x + 2] = (w1 >> 16 | (w2 & 0xFFu) << 16) | alpha;
            out[x + 3] = (w2 >> 8) | alpha;
        }
    }
    for (; x < width; ++x, in += 3)
        out[x] = (std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0]) | alpha;
}

}  // namespace portable

#ifdef GW_SIMD_HAS_SSE2
namespace sse2 {

inline __m128i LoadRow(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

template <int kRows, int kPatternRows = kRows>
inline bool AnyWordEqual(const std::uint8_t* p, const std::uint8_t* pattern) {
    __m128i found = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int i = 0; i < kRows; ++i)
        found = _mm_or_si128(found, _mm_cmpeq_epi16(LoadRow(p + kRowBytes * i),
                                                    LoadRow(pattern + kRowBytes * (i % kPatternRows))));
    return _mm_movemask_epi8(found) != 0;
}

template <int kRows, int kPatternRows = kRows>
inline bool AllWordsEqual(const std::uint8_t* p, const std::uint8_t* pattern) {
    __m128i differ = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int i = 0; i < kRows; ++i)
        differ = _mm_or_si128(differ, _mm_xor_si128(LoadRow(p + kRowBytes * i),
                                                    LoadRow(pattern + kRowBytes * (i % kPatternRows))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
}

// The even and the odd bytes of a row are blended in separate 16-bit lanes, the row never unpacked.
template <int kRows>
inline void Blend(std::uint8_t* d, const std::uint8_t* s, std::uint16_t level) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i levels = _mm_set1_epi16(static_cast<short>(level));
#pragma GCC unroll 16
    for (int i = 0; i < kRows; ++i) {
        const __m128i over = LoadRow(s + kRowBytes * i), under = LoadRow(d + kRowBytes * i);
        const __m128i evenDifference =
            _mm_sub_epi16(_mm_and_si128(under, lowBytes), _mm_and_si128(over, lowBytes));
        const __m128i even = _mm_srli_epi16(
            _mm_add_epi16(_mm_slli_epi16(over, 8), _mm_mullo_epi16(levels, evenDifference)), 8);
        const __m128i oddDifference = _mm_sub_epi16(_mm_srli_epi16(under, 8), _mm_srli_epi16(over, 8));
        const __m128i odd = _mm_and_si128(
            _mm_add_epi16(_mm_and_si128(over, highBytes), _mm_mullo_epi16(levels, oddDifference)), highBytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + kRowBytes * i), _mm_or_si128(even, odd));
    }
}

// The boxes' edges are read unaligned: a 32-bit Windows heap aligns them to 8 bytes only.
inline unsigned Overlaps(const Boxes4& boxes, float left, float top, float right, float bottom) {
    const __m128i apart =
        _mm_castps_si128(_mm_or_ps(_mm_or_ps(_mm_cmple_ps(_mm_set1_ps(bottom), _mm_loadu_ps(boxes.top)),
                                             _mm_cmple_ps(_mm_loadu_ps(boxes.right), _mm_set1_ps(left))),
                                   _mm_or_ps(_mm_cmple_ps(_mm_loadu_ps(boxes.bottom), _mm_set1_ps(top)),
                                             _mm_cmple_ps(_mm_set1_ps(right), _mm_loadu_ps(boxes.left)))));
    return ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(apart))) & 0xFu;
}

}  // namespace sse2
using sse2::AllWordsEqual;
using sse2::AnyWordEqual;
using sse2::Blend;
using sse2::Overlaps;
#else
using portable::AllWordsEqual;
using portable::AnyWordEqual;
using portable::Blend;
using portable::Overlaps;
#endif

#ifdef GW_SIMD_HAS_SSSE3
namespace ssse3 {

// Four pixels from the first 12 bytes of a 16-byte row, each byte shuffled into place with a zero
// fourth byte, then or-ed with the alphas.
__attribute__((target("ssse3"))) inline void SpreadFour(const std::uint8_t* row16, std::uint32_t* out,
                                                        __m128i alphas) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(packed, order), alphas));
}

// portable::SpreadPixels, sixteen pixels at a time. Rows of 16 pixels or more are done whole: the last
// block ends at the row's end, overlapping the one before, and its last four pixels are read through a
// copy so that no read passes the row. Returns the pixels spread (0 for shorter rows, left to the
// caller).
__attribute__((target("ssse3"))) inline int SpreadPixels(const std::uint8_t* in, std::uint32_t* out,
                                                         int width, std::uint32_t alpha) {
    if (width < 16) return 0;
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(alpha));
    // Whole blocks while their reads (4 bytes past each block) stay inside the row.
    int x = 0;
    for (; x + 18 <= width; x += 16)
        for (int k = 0; k < 4; ++k) SpreadFour(in + 3 * x + 12 * k, out + x + 4 * k, alphas);
    if (x == width) return width;
    // The pixel that may lie between the blocks so far and the last block (a row of 17, 33, ...).
    for (; x < width - 16; ++x) {
        const std::uint8_t* p = in + 3 * x;
        out[x] = (std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]) | alpha;
    }
    x = width - 16;
    for (int k = 0; k < 3; ++k) SpreadFour(in + 3 * x + 12 * k, out + x + 4 * k, alphas);
    std::uint8_t last[16] = {};
    std::memcpy(last, in + 3 * x + 36, 12);
    SpreadFour(last, out + x + 12, alphas);
    return width;
}

inline bool Available() {
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}

}  // namespace ssse3
#endif

inline void SpreadPixels(const std::uint8_t* in, std::uint32_t* out, int width, std::uint32_t alpha) {
#ifdef GW_SIMD_HAS_SSSE3
    if (ssse3::Available() && ssse3::SpreadPixels(in, out, width, alpha) == width) return;
#endif
    portable::SpreadPixels(in, out, width, alpha);
}

}  // namespace gw::platform::simd
