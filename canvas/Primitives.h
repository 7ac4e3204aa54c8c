// The only code that writes pixels into a window's back buffer: clear, bitmap blits and text.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/Orect.h"
#include "platform/TextStyle.h"
#include "canvas/Canvas.h"

namespace gw::canvas {

// Marks, for its lifetime, that this thread holds the engine lock while it draws (the window's redraw makes
// one around its drawing). The primitives that take the engine lock then leave it alone: taking the
// recursive lock again for every bitmap of every dirty rectangle costs more than many a small blit.
class DrawingUnderEngineLock {
public:
    DrawingUnderEngineLock();
    ~DrawingUnderEngineLock();
    DrawingUnderEngineLock(const DrawingUnderEngineLock&) = delete;
    DrawingUnderEngineLock& operator=(const DrawingUnderEngineLock&) = delete;
};

}  // namespace gw::canvas

// Fills r with the window's background pixel. r is clamped in place to the back buffer (left and top
// at least 0, right at most its width, bottom at most its height); pixel rounding then picks the pixels.
// Returns the pixels filled (left, top, right, bottom), all 0 when there are none.
gw::platform::IntRect ClearRect(gw::canvas::Canvas* window, ORECT& r);

namespace gw::canvas {

// The pixels of a 24-bit bitmap that differ from one key colour, as runs along each memory row, worked
// out once when the pixels are loaded: drawing then copies or blends the runs and never compares a
// pixel with the key. Only kept where it pays: a picture of many short runs is drawn pixel by pixel.
struct OpaqueRuns {
    struct Run {
        std::uint32_t begin, end;  // pixel columns [begin, end)
    };
    std::uint32_t key = 0;
    std::uint32_t width = 0;               // of the bitmap, in pixels
    bool solid = false;                    // no pixel equals the key: one whole run per row
    bool oneRunPerRow = false;             // every row has exactly one run: runs[r] is row r's
    std::vector<std::uint32_t> rowStarts;  // rows + 1 entries: the runs of memory row r are
    std::vector<Run> runs;                 // runs[rowStarts[r]] up to runs[rowStarts[r + 1]]
};

// The runs of the bitmap's pixels for `key`; false (and `out` left empty) for a bitmap that is not
// 24-bit, has no pixels, or whose runs would be too many to be worth keeping.
bool MakeOpaqueRuns(const BitmapHeader& header, const std::uint8_t* pixels, std::uint32_t stride,
                    std::uint32_t key, OpaqueRuns& out);

}  // namespace gw::canvas

// Draws the source rectangle (sx, sy, sw, sh; from the bitmap's top-left corner) of a bitmap at the
// destination (dx, dy, dw, dh) of the back buffer, clipped to both. `header` gives the bitmap's width,
// height (positive: rows bottom-up) and bits per pixel; `pixels` its rows, each padded to 4 bytes.
// Pixels equal to `key` are skipped; the low byte of `transparency` is the blend level (0 opaque).
// `runs`, when given and made for `key`, are these pixels' opaque runs and draw the same pixels faster.
// Takes the engine lock, unless a gw::canvas::DrawingUnderEngineLock marks it held by this thread.
void DrawBitmap(gw::canvas::Canvas* window, const gw::canvas::BitmapHeader& header,
                const std::uint8_t* pixels, std::uint32_t key, std::uint32_t transparency, int dx, int dy,
                int dw, int dh, int sx, int sy, int sw, int sh, const gw::canvas::OpaqueRuns* runs = nullptr);

// The pixel loop of DrawBitmap for destination and source of the same format (15, 16, 24 or 32 bits
// per pixel; any other value draws nothing). Rectangles are in memory row order and already clipped;
// the destination contributes only its top-left corner. Each drawn channel becomes
// s + floor(level * (d - s) / 256) with level = min(level, 256); pixels whose value equals key are
// left alone. Bytes past a row's pixels are never touched.
void Blit(std::uint8_t* dst, const std::uint8_t* src, int dstLeft, int dstTop, int dstRight, int dstBottom,
          int srcLeft, int srcTop, int srcRight, int srcBottom, std::uint32_t dstStride,
          std::uint32_t srcStride, std::uint16_t level, std::uint32_t key, std::uint16_t bitsPerPixel);

// Extent of the whole text (up to its NUL) in the style; 0 when it cannot be measured.
int TextWidth(gw::canvas::Canvas* window, const char* text, const gw::platform::TextStyle& style);
int TextHeight(gw::canvas::Canvas* window, const char* text, const gw::platform::TextStyle& style);

// Draws the whole text with its top-left corner at (x, y), limited to the clip rectangle (its
// coordinates pixel-rounded). An empty text draws nothing.
void DrawText(gw::canvas::Canvas* window, const char* text, const gw::platform::TextStyle& style, int x,
              int y, const ORECT& clip);
