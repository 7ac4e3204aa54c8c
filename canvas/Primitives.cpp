// Pixel and text primitives: clearing to the background, the blitter family, and text through the platform.
#include "canvas/Primitives.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "canvas/EngineLock.h"
#include "platform/RowCopy.h"
#include "platform/Simd.h"

namespace {

// s + floor(level * (d - s) / 256); the result always lies between s and d.
inline int Blend(int s, int d, int level) { return s + ((level * (d - s)) >> 8); }

inline std::uint32_t Value24(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}

inline void Pixel3(std::uint8_t* d, const std::uint8_t* s, int level) {
    if (level == 0) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
    } else {
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(Blend(s[c], d[c], level));
    }
}

// 32-bit member: four bytes per pixel, the first three blue, green, red; the fourth is never written.
void Blit32(std::uint8_t* dst, const std::uint8_t* src, int width, int rows, std::uint32_t dstStride,
            std::uint32_t srcStride, int level, std::uint32_t key) {
    for (int row = 0; row < rows; ++row) {
        std::uint8_t* d = dst + static_cast<std::size_t>(row) * dstStride;
        const std::uint8_t* s = src + static_cast<std::size_t>(row) * srcStride;
        for (int x = 0; x < width; ++x, d += 4, s += 4)
            if (Value24(s) != key) Pixel3(d, s, level);
    }
}

// The 24-bit member works on blocks of 16 pixels (48 bytes), read as 24 words of 16 bits. Each pixel
// holds one whole word of its block (bytes 0-1 of an even pixel, bytes 1-2 of an odd one), so a block
// whose 24 words all differ from the key's bytes at the same places holds no key pixel. Blocks that may
// hold one, and the pixels after the last whole block, go pixel by pixel. The word tests are the SIMD
// helper's (platform/Simd.h), three of its 16-byte rows to a block.
constexpr int kBlockPixels = 16;
constexpr int kBlockBytes = 3 * kBlockPixels;
constexpr int kBlockRows = kBlockBytes / gw::platform::simd::kRowBytes;
static_assert(kBlockRows * gw::platform::simd::kRowBytes == kBlockBytes);
// Whole blocks are looked at four at a time first, as most of a picture has no key pixel at all.
constexpr int kGroupBlocks = 4;

// The key's bytes as they lie in a block (a block is a whole number of pixels, so every block has the
// same bytes).
struct KeyBytes {
    std::uint8_t byte[kBlockBytes];
};

KeyBytes MakeKeyBytes(std::uint32_t key) {
    const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                   static_cast<std::uint8_t>(key >> 16)};
    KeyBytes bytes;
    for (std::size_t i = 0; i < sizeof bytes.byte; i += 3) std::memcpy(bytes.byte + i, pixel, 3);
    return bytes;
}

inline bool MayHoldKey(const std::uint8_t* block, const KeyBytes& key) {
    return gw::platform::simd::AnyWordEqual<kBlockRows>(block, key.byte);
}

inline bool GroupMayHoldKey(const std::uint8_t* group, const KeyBytes& key) {
    return gw::platform::simd::AnyWordEqual<kGroupBlocks * kBlockRows, kBlockRows>(group, key.byte);
}

// A block whose every word equals the key's bytes is made of key pixels only.
inline bool AllKey(const std::uint8_t* block, const KeyBytes& key) {
    return gw::platform::simd::AllWordsEqual<kBlockRows>(block, key.byte);
}

// Each byte of the block becomes s + floor(level * (d - s) / 256), as Pixel3 makes it.
inline void BlendBlock(std::uint8_t* d, const std::uint8_t* s, std::uint16_t level) {
    gw::platform::simd::Blend<kBlockRows>(d, s, level);
}

inline void Pixel24(std::uint8_t* d, const std::uint8_t* s, int level, std::uint32_t key) {
    if (Value24(s) == key) return;
    Pixel3(d, s, level);
}

// The bytes [from, to) of a row that may hold key pixels. Opaque pixels go four at a time where they
// can: most groups of four at a sprite's edge are all key or hold none, and then they are skipped or
// copied as one piece.
inline void Span24(std::uint8_t* d, const std::uint8_t* s, std::size_t from, std::size_t to, int level,
                   std::uint32_t key) {
    std::size_t p = from;
    if (level == 0) {
        for (; p + 12 <= to; p += 12) {
            const int hits = (Value24(s + p) == key) + (Value24(s + p + 3) == key) +
                             (Value24(s + p + 6) == key) + (Value24(s + p + 9) == key);
            if (hits == 0) {
                std::memcpy(d + p, s + p, 12);
            } else if (hits < 4) {
                for (std::size_t q = p; q < p + 12; q += 3) Pixel24(d + q, s + q, 0, key);
            }
        }
    }
    for (; p < to; p += 3) Pixel24(d + p, s + p, level, key);
}

void Blit24(std::uint8_t* dst, const std::uint8_t* src, int width, int rows, std::uint32_t dstStride,
            std::uint32_t srcStride, int level, std::uint32_t key) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const int blocks = width / kBlockPixels;
    if (blocks == 0) {
        // Narrow rows (the pieces of sprites that dirty rectangles cut out) are done pixel by pixel.
        for (int row = 0; row < rows; ++row) {
            std::uint8_t* d = dst + static_cast<std::size_t>(row) * dstStride;
            const std::uint8_t* s = src + static_cast<std::size_t>(row) * srcStride;
            Span24(d, s, 0, rowBytes, level, key);
        }
        return;
    }
    const bool keyPossible = key <= 0xFFFFFFu;  // a wider key equals no 24-bit pixel
    const KeyBytes keyBytes = MakeKeyBytes(key);
    const std::uint16_t blend = static_cast<std::uint16_t>(level);
    for (int row = 0; row < rows; ++row) {
        std::uint8_t* d = dst + static_cast<std::size_t>(row) * dstStride;
        const std::uint8_t* s = src + static_cast<std::size_t>(row) * srcStride;
        if (level == 0 && !keyPossible) {
            std::memcpy(d, s, rowBytes);
            continue;
        }
        // Runs of key-free blocks are copied with one memcpy or blended block by block; blocks with
        // key pixels end the run and go pixel by pixel, unless they hold nothing but the key.
        std::size_t runStart = 0;
        auto endRun = [&](std::size_t runEnd) {
            if (level == 0) {
                if (runEnd > runStart) std::memcpy(d + runStart, s + runStart, runEnd - runStart);
            } else {
                for (std::size_t at = runStart; at < runEnd; at += kBlockBytes)
                    BlendBlock(d + at, s + at, blend);
            }
        };
        const std::size_t blockBytes = static_cast<std::size_t>(blocks) * kBlockBytes;
        std::size_t at = 0;
        while (at < blockBytes) {
            if (!keyPossible) {
                at = blockBytes;
                break;
            }
            if (at + kGroupBlocks * kBlockBytes <= blockBytes && !GroupMayHoldKey(s + at, keyBytes)) {
                at += kGroupBlocks * kBlockBytes;
                continue;
            }
            if (!MayHoldKey(s + at, keyBytes)) {
                at += kBlockBytes;
                continue;
            }
            endRun(at);
            if (!AllKey(s + at, keyBytes)) Span24(d, s, at, at + kBlockBytes, level, key);
            at += kBlockBytes;
            runStart = at;
        }
        endRun(at);
        Span24(d, s, static_cast<std::size_t>(blocks) * kBlockBytes, rowBytes, level, key);
    }
}

// A bitmap's rows drawn through its opaque runs: `rows` memory rows of the source from `srcRow` on, the
// columns [srcLeft, srcRight) of each; `dst` is where column srcLeft of the first row lands and
// `dstStep` the bytes from one destination row to the next (negative when the rows run the other way).
void BlitRuns(std::uint8_t* dst, std::ptrdiff_t dstStep, const std::uint8_t* src, std::size_t srcStride,
              const gw::canvas::OpaqueRuns& runs, int srcRow, int rows, std::uint32_t srcLeft,
              std::uint32_t srcRight, int level) {
    const std::uint16_t blend = static_cast<std::uint16_t>(level);
    // Pixel columns [from, to) of one row; d and s point at column srcLeft of its destination and source.
    auto draw = [&](std::uint8_t* d, const std::uint8_t* s, std::uint32_t from, std::uint32_t to) {
        const std::size_t at = 3 * static_cast<std::size_t>(from - srcLeft),
                          bytes = 3 * static_cast<std::size_t>(to - from);
        if (level == 0) {
            gw::platform::CopyRow(d + at, s + at, bytes);
            return;
        }
        std::size_t p = 0;
        for (; p + kBlockBytes <= bytes; p += kBlockBytes) BlendBlock(d + at + p, s + at + p, blend);
        for (; p < bytes; p += 3) Pixel3(d + at + p, s + at + p, level);
    };
    const std::uint8_t* const first = src + static_cast<std::size_t>(srcRow) * srcStride + 3 * srcLeft;
    const auto srcStep = static_cast<std::ptrdiff_t>(srcStride);
    if (runs.solid) {
        // No key pixel at all: every row is one run, with nothing to look up; opaque, the rows of the
        // rectangle are plain copies of one length.
        if (level == 0) {
            gw::platform::CopyRows(dst, dstStep, first, srcStep,
                                   3 * static_cast<std::size_t>(srcRight - srcLeft), rows);
            return;
        }
        for (int i = 0; i < rows; ++i) draw(dst + i * dstStep, first + i * srcStep, srcLeft, srcRight);
        return;
    }
    const gw::canvas::OpaqueRuns::Run* const all = runs.runs.data();
    const std::uint32_t* const starts = runs.rowStarts.data() + srcRow;
    if (level == 0 && runs.oneRunPerRow) {
        // Opaque with one run in every row, as a round or any other convex sprite has: the run of a row
        // needs no lookup, and clipped to the columns drawn it is at most one plain copy.
        const gw::canvas::OpaqueRuns::Run* const rowRuns = all + srcRow;
        for (int i = 0; i < rows; ++i) {
            const std::uint32_t from = std::max(rowRuns[i].begin, srcLeft),
                                to = std::min(rowRuns[i].end, srcRight);
            if (from < to)
                gw::platform::CopyRow(dst + i * dstStep + 3 * (from - srcLeft),
                                      first + i * srcStep + 3 * (from - srcLeft), 3 * (to - from));
        }
        return;
    }
    if (level == 0) {
        // Opaque, each run is one plain copy: the loop that most sprites of a frame go through.
        for (int i = 0; i < rows; ++i) {
            std::uint8_t* const d = dst + i * dstStep;
            const std::uint8_t* const s = first + i * srcStep;
            for (const gw::canvas::OpaqueRuns::Run* run = all + starts[i]; run != all + starts[i + 1];
                 ++run) {
                if (run->begin >= srcRight) break;
                const std::uint32_t from = std::max(run->begin, srcLeft), to = std::min(run->end, srcRight);
                if (from < to)
                    gw::platform::CopyRow(d + 3 * (from - srcLeft), s + 3 * (from - srcLeft),
                                          3 * (to - from));
            }
        }
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const gw::canvas::OpaqueRuns::Run* run = all + starts[i];
        const gw::canvas::OpaqueRuns::Run* const last = all + starts[i + 1];
        for (; run != last && run->begin < srcRight; ++run) {
            const std::uint32_t from = std::max(run->begin, srcLeft), to = std::min(run->end, srcRight);
            if (from < to) draw(dst + i * dstStep, first + i * srcStep, from, to);
        }
    }
}

// 15- and 16-bit members, two pixels per 32-bit word. Each channel of both pixels is blended at once in
// its own 16-bit lane: s + floor(level * (d - s) / 256) equals ((256 - level) * s + level * d) / 256,
// whose terms are never negative and fit 14 bits, so the lanes cannot carry into each other.
struct WordFormat {
    int greenShift, redShift;
    std::uint32_t blueMask, greenMask, redMask;  // per-lane masks after shifting the channel down
};

inline std::uint32_t BlendLanes(std::uint32_t s, std::uint32_t d, std::uint32_t mask, std::uint32_t level) {
    return (((256 - level) * (s & mask) + level * (d & mask)) >> 8) & mask;
}

inline std::uint32_t BlendPair(std::uint32_t s, std::uint32_t d, std::uint32_t level, const WordFormat& f) {
    const std::uint32_t b = BlendLanes(s, d, f.blueMask, level);
    const std::uint32_t g = BlendLanes(s >> f.greenShift, d >> f.greenShift, f.greenMask, level);
    const std::uint32_t r = BlendLanes(s >> f.redShift, d >> f.redShift, f.redMask, level);
    return b | g << f.greenShift | r << f.redShift;  // the spare bit of 15-bit pixels comes out 0
}

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void BlitWords(std::uint8_t* dst, const std::uint8_t* src, int width, int rows, std::uint32_t dstStride,
               std::uint32_t srcStride, int level, std::uint32_t key, const WordFormat& f) {
    const std::uint32_t lvl = static_cast<std::uint32_t>(level);
    for (int row = 0; row < rows; ++row) {
        std::uint8_t* d = dst + static_cast<std::size_t>(row) * dstStride;
        const std::uint8_t* s = src + static_cast<std::size_t>(row) * srcStride;
        int x = 0;
        if (width & 1) {  // an odd first pixel is done alone
            std::uint16_t sv, dv;
            std::memcpy(&sv, s, 2);
            if (sv != key) {
                std::memcpy(&dv, d, 2);
                const std::uint16_t out = lvl ? static_cast<std::uint16_t>(BlendPair(sv, dv, lvl, f)) : sv;
                std::memcpy(d, &out, 2);
            }
            x = 1;
        }
        for (; x < width; x += 2) {
            const std::uint32_t sp = Load32(s + 2 * x);
            const bool lowKey = (sp & 0xFFFF) == key, highKey = (sp >> 16) == key;
            if (lowKey && highKey) continue;
            const std::uint32_t dp = Load32(d + 2 * x);
            std::uint32_t out = lvl ? BlendPair(sp, dp, lvl, f) : sp;
            if (lowKey) out = (out & 0xFFFF0000u) | (dp & 0xFFFF);
            if (highKey) out = (out & 0xFFFF) | (dp & 0xFFFF0000u);
            std::memcpy(d + 2 * x, &out, 4);
        }
    }
}

constexpr WordFormat k565{5, 11, 0x001F001F, 0x003F003F, 0x001F001F};
constexpr WordFormat k555{5, 10, 0x001F001F, 0x001F001F, 0x001F001F};

// How many gw::canvas::DrawingUnderEngineLock markers this thread has open.
thread_local int drawingUnderEngineLock = 0;

gw::platform::IntRect RoundedClip(const ORECT& clip) {
    return {gw::canvas::PixelRound(clip.left), gw::canvas::PixelRound(clip.top),
            gw::canvas::PixelRound(clip.right), gw::canvas::PixelRound(clip.bottom)};
}

}  // namespace

gw::canvas::DrawingUnderEngineLock::DrawingUnderEngineLock() { ++drawingUnderEngineLock; }
gw::canvas::DrawingUnderEngineLock::~DrawingUnderEngineLock() { --drawingUnderEngineLock; }

bool gw::canvas::MakeOpaqueRuns(const gw::canvas::BitmapHeader& header, const std::uint8_t* pixels,
                                std::uint32_t stride, std::uint32_t key, gw::canvas::OpaqueRuns& out) {
    out = gw::canvas::OpaqueRuns{};
    if (header.bitCount != 24 || pixels == nullptr) return false;
    const std::uint32_t width = header.width < 0 ? 0u - static_cast<std::uint32_t>(header.width)
                                                 : static_cast<std::uint32_t>(header.width);
    const std::uint32_t rows = header.height < 0 ? 0u - static_cast<std::uint32_t>(header.height)
                                                 : static_cast<std::uint32_t>(header.height);
    if (width == 0 || rows == 0 || stride < 3ull * width) return false;
    // Each run costs about as much to start as a few pixels cost to test; below an average of eight
    // pixels per run the runs would not save time.
    const std::uint64_t most = static_cast<std::uint64_t>(width) * rows / 8 + rows;
    gw::canvas::OpaqueRuns result;
    result.key = key;
    result.width = width;
    result.rowStarts.reserve(rows + 1);
    for (std::uint32_t row = 0; row < rows; ++row) {
        result.rowStarts.push_back(static_cast<std::uint32_t>(result.runs.size()));
        const std::uint8_t* line = pixels + static_cast<std::size_t>(row) * stride;
        std::uint32_t x = 0;
        while (x < width) {
            while (x < width && Value24(line + 3 * x) == key) ++x;
            const std::uint32_t begin = x;
            while (x < width && Value24(line + 3 * x) != key) ++x;
            if (x > begin) result.runs.push_back({begin, x});
        }
        if (result.runs.size() > most) return false;
    }
    result.rowStarts.push_back(static_cast<std::uint32_t>(result.runs.size()));
    result.oneRunPerRow = result.runs.size() == rows &&
                          std::adjacent_find(result.rowStarts.begin(), result.rowStarts.end(),
                                             [](std::uint32_t a, std::uint32_t b) { return b != a + 1; }) ==
                              result.rowStarts.end();
    result.solid = result.runs.size() == rows && std::all_of(result.runs.begin(), result.runs.end(),
                                                             [&](const gw::canvas::OpaqueRuns::Run& run) {
                                                                 return run.begin == 0 && run.end == width;
                                                             });
    out = std::move(result);
    return true;
}

gw::platform::IntRect ClearRect(gw::canvas::Canvas* window, ORECT& r) {
    if (!window || !window->pixels) return {0, 0, 0, 0};
    const int W = window->BufferWidth(), H = window->BufferHeight();
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > W) r.right = static_cast<float>(W);
    if (r.bottom > H) r.bottom = static_cast<float>(H);
    // Clamped again after rounding: a coordinate that is not a number survives the float clamp.
    const int l = std::clamp(gw::canvas::PixelRound(r.left), 0, W),
              t = std::clamp(gw::canvas::PixelRound(r.top), 0, H);
    const int rr = std::clamp(gw::canvas::PixelRound(r.right), 0, W),
              b = std::clamp(gw::canvas::PixelRound(r.bottom), 0, H);
    if (rr - l <= 0 || b <= t) return {0, 0, 0, 0};
    const std::size_t bytes = static_cast<std::size_t>(rr - l) * 3;
    const std::uint8_t* from = window->backgroundRow.data() + 3 * l;
    // Rows from the top of the rectangle down: backwards in memory when the buffer is bottom-up.
    const bool bottomUp = window->bufferHeader.height > 0;
    const std::ptrdiff_t step = bottomUp ? -static_cast<std::ptrdiff_t>(window->stride) : window->stride;
    const std::ptrdiff_t first =
        static_cast<std::ptrdiff_t>(bottomUp ? H - 1 - t : t) * window->stride + 3 * l;
    gw::platform::CopyRows(window->pixels + first, step, from, 0, bytes, b - t);
    return {l, t, rr, b};
}

void Blit(std::uint8_t* dst, const std::uint8_t* src, int dstLeft, int dstTop, int /*dstRight*/,
          int /*dstBottom*/, int srcLeft, int srcTop, int srcRight, int srcBottom, std::uint32_t dstStride,
          std::uint32_t srcStride, std::uint16_t level, std::uint32_t key, std::uint16_t bitsPerPixel) {
    const int lvl = std::min<int>(level, 256);
    const int width = srcRight - srcLeft, rows = srcBottom - srcTop;
    if (width <= 0 || rows <= 0) return;
    int bytes = 0;
    switch (bitsPerPixel) {
        case 15:
        case 16:
            bytes = 2;
            break;
        case 24:
            bytes = 3;
            break;
        case 32:
            bytes = 4;
            break;
        default:
            return;
    }
    std::uint8_t* d =
        dst + static_cast<std::size_t>(dstTop) * dstStride + static_cast<std::size_t>(bytes) * dstLeft;
    const std::uint8_t* s =
        src + static_cast<std::size_t>(srcTop) * srcStride + static_cast<std::size_t>(bytes) * srcLeft;
    if (bytes == 2)
        BlitWords(d, s, width, rows, dstStride, srcStride, lvl, key, bitsPerPixel == 16 ? k565 : k555);
    else if (bytes == 3)
        Blit24(d, s, width, rows, dstStride, srcStride, lvl, key);
    else
        Blit32(d, s, width, rows, dstStride, srcStride, lvl, key);
}

void DrawBitmap(gw::canvas::Canvas* window, const gw::canvas::BitmapHeader& header,
                const std::uint8_t* pixels, std::uint32_t key, std::uint32_t transparency, int dx, int dy,
                int dw, int dh, int sx, int sy, int sw, int sh, const gw::canvas::OpaqueRuns* runs) {
    std::optional<gw::canvas::EngineLock> engine;
    if (drawingUnderEngineLock == 0) engine.emplace();
    if (!window || !window->pixels || !pixels) return;
    // The back buffer is 24-bit and the blitter treats both sides alike, so only 24-bit bitmaps can
    // be drawn faithfully (and within the buffer's rows); others are converted when loaded or skipped.
    if (header.bitCount != 24) return;
    const std::uint16_t level = static_cast<std::uint16_t>(transparency & 0xFF);
    const long long W = window->BufferWidth(), H = window->BufferHeight();
    const long long BW = header.width < 0 ? -static_cast<long long>(header.width) : header.width;
    const long long BH = header.height < 0 ? -static_cast<long long>(header.height) : header.height;

    long long dl = dx, dt = dy, dr = static_cast<long long>(dx) + dw, db = static_cast<long long>(dy) + dh;
    long long sl = sx, st = sy, sr = static_cast<long long>(sx) + sw, sb = static_cast<long long>(sy) + sh;
    if (dr > W) sr -= dr - W, dr = W;
    if (dl < 0) sl -= dl, dl = 0;
    if (db > H) sb -= db - H, db = H;
    if (dt < 0) st -= dt, dt = 0;
    if (sr > BW) dr -= sr - BW, sr = BW;
    if (sl < 0) dl -= sl, sl = 0;
    if (sb > BH) db -= sb - BH, sb = BH;
    if (st < 0) dt -= st, st = 0;
    if (!(sl < sr && st < sb && sl >= 0 && st >= 0 && sr <= BW && sb <= BH && dl < dr && dt < db && dl >= 0 &&
          dt >= 0 && dr <= W && db <= H))
        return;
    // Source and destination must cover the same pixels; callers pass equal sizes.
    if (sr - sl != dr - dl || sb - st != db - dt) return;

    const long long srcStride = ((BW * 24 + 31) & ~31LL) / 8;
    const auto dstStride = static_cast<std::uint32_t>(window->stride);
    const int left = static_cast<int>(dl), right = static_cast<int>(dr);
    const int srcLeft = static_cast<int>(sl), srcRight = static_cast<int>(sr);
    if (runs != nullptr && runs->key == key && runs->width == BW &&
        runs->rowStarts.size() == static_cast<std::size_t>(BH) + 1) {
        // The rows of a bottom-up bitmap run the same way in memory as the buffer's, a top-down
        // bitmap's the other way.
        const bool bottomUp = header.height > 0;
        const long long firstRow = bottomUp ? H - db : H - 1 - dt;
        const auto step = static_cast<std::ptrdiff_t>(dstStride);
        BlitRuns(window->pixels + firstRow * step + 3 * dl, bottomUp ? step : -step, pixels,
                 static_cast<std::size_t>(srcStride), *runs, static_cast<int>(bottomUp ? BH - sb : st),
                 static_cast<int>(sb - st), static_cast<std::uint32_t>(sl), static_cast<std::uint32_t>(sr),
                 level);
        return;
    }
    if (header.height > 0) {
        // Both bottom-up: memory rows run the same way in buffer and bitmap.
        Blit(window->pixels, pixels, left, static_cast<int>(H - db), right, static_cast<int>(H - dt), srcLeft,
             static_cast<int>(BH - sb), srcRight, static_cast<int>(BH - st), dstStride,
             static_cast<std::uint32_t>(srcStride), level, key, 24);
        return;
    }
    // A top-down bitmap runs the other way in memory: row by row, so that it is not drawn upside down.
    for (long long i = 0; i < sb - st; ++i) {
        const int dstRow = static_cast<int>(H - 1 - (dt + i));
        const int srcRow = static_cast<int>(st + i);
        Blit(window->pixels, pixels, left, dstRow, right, dstRow + 1, srcLeft, srcRow, srcRight, srcRow + 1,
             dstStride, static_cast<std::uint32_t>(srcStride), level, key, 24);
    }
}

int TextWidth(gw::canvas::Canvas* window, const char* text, const gw::platform::TextStyle& style) {
    gw::platform::Size extent;
    if (!window || !window->buffer || !text) return 0;
    return gw::platform::MeasureText(*window->buffer, std::string_view(text), style, extent) ? extent.width
                                                                                             : 0;
}

int TextHeight(gw::canvas::Canvas* window, const char* text, const gw::platform::TextStyle& style) {
    gw::platform::Size extent;
    if (!window || !window->buffer || !text) return 0;
    return gw::platform::MeasureText(*window->buffer, std::string_view(text), style, extent) ? extent.height
                                                                                             : 0;
}

void DrawText(gw::canvas::Canvas* window, const char* text, const gw::platform::TextStyle& style, int x,
              int y, const ORECT& clip) {
    if (!text || !*text || !window || !window->buffer) return;
    gw::platform::Size extent;
    const std::string_view run(text);
    if (!gw::platform::MeasureText(*window->buffer, run, style, extent) || extent.width <= 0) return;
    gw::platform::DrawTextRun(*window->buffer, run, style, x, y, RoundedClip(clip));
}
