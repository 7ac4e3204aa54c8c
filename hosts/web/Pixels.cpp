// Pixel format work between the engine's 24-bit bottom-up back buffers and the page's RGBA canvases.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Core.h"

namespace gw::web {
namespace {

// under * (1 - a) + over * a with a in 1/255 steps, rounded as the desktop text renderer rounds.
std::uint8_t Blend(std::uint8_t under, std::uint8_t over, unsigned alpha) {
    // Divides by 255 to the nearest whole number without a division. With under 0, over 255 and
    // alpha 128, t is 32768 and the result (32768 + 128) >> 8 = 128.
    const unsigned t = under * (255u - alpha) + over * alpha + 128u;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

void BgrBottomUpToRgba(const platform::BackBuffer& buffer, int x, int y, int w, int h, std::uint8_t* rgba) {
    BgrBottomUpToRgbaRows(buffer, x, y, w, h, rgba, std::size_t(w) * 4);
}

// The box may take in pixels that no rectangle covers. PresentRects can still send it because it
// keeps the whole client picture between frames. With no rectangles `box` stays unwritten.
bool PutBoundingBox(const platform::IntRect* rects, int count, platform::IntRect& box) {
    if (count <= 0) return false;
    double area = 0;
    box = rects[0];
    for (int i = 0; i < count; ++i) {
        const platform::IntRect& r = rects[i];
        // Overlaps count once for each rectangle, since separate calls would put those pixels
        // again.
        area += double(r.right - r.left) * double(r.bottom - r.top);
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    const double boxArea = double(box.right - box.left) * double(box.bottom - box.top);
    // Two 50 x 50 rectangles side by side: 4000 + 5000 is less than 8000 + 5000, so one call wins.
    // Spread over a 100 x 100 box, 14000 against 13000 keeps them apart. A single rectangle gives
    // false.
    return count > 1 && kPixelsPerPutCall + boxArea < kPixelsPerPutCall * count + area;
}

void BgrBottomUpToRgbaRows(const platform::BackBuffer& buffer, int x, int y, int w, int h, std::uint8_t* rgba,
                           std::size_t rowBytes) {
    for (int row = 0; row < h; ++row) {
        // Row 0 of the picture is the last row in memory: in a buffer 480 high it is read from row
        // 479. Nothing is checked here, so callers clip first, as PresentRects does.
        const std::uint8_t* src = buffer.pixels +
                                  std::size_t(buffer.height - 1 - (y + row)) * std::size_t(buffer.stride) +
                                  std::size_t(x) * 3;
        std::uint8_t* dst = rgba + std::size_t(row) * rowBytes;
        // One 32-bit store a pixel (wasm is little-endian: red is the lowest byte), a quarter of the
        // stores of a byte at a time: this copy is most of what presenting a frame costs.
        for (int col = 0; col < w; ++col, src += 3, dst += 4) {
            // Blue 0x10, green 0x20, red 0x30 make 0xFF102030, stored as bytes 30 20 10 FF.
            const std::uint32_t pixel = std::uint32_t(src[2]) | (std::uint32_t(src[1]) << 8) |
                                        (std::uint32_t(src[0]) << 16) | 0xFF000000u;
            std::memcpy(dst, &pixel, 4);
        }
    }
}

// `rect` is changed even when the result is false and may then be inside out, so it must not be
// used.
bool ClipToBuffer(const platform::BackBuffer& buffer, int clientW, int clientH, platform::IntRect& rect) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min({rect.right, buffer.width, clientW});
    rect.bottom = std::min({rect.bottom, buffer.height, clientH});
    return buffer.pixels != nullptr && rect.left < rect.right && rect.top < rect.bottom;
}

void BlendCoverage(platform::BackBuffer& buffer, const std::uint8_t* coverage, int coverageW, int coverageH,
                   int x, int y, std::uint32_t colour, const platform::IntRect& clip) {
    if (buffer.pixels == nullptr || coverage == nullptr || coverageW <= 0 || coverageH <= 0) return;
    // 64-bit edges, so that far-off positions cannot overflow.
    const std::int64_t x0 = std::max<std::int64_t>({clip.left, 0, x});
    const std::int64_t y0 = std::max<std::int64_t>({clip.top, 0, y});
    // Coverage 10 wide at x = -3 spans columns 0 to 6 of the buffer, if the clip allows them.
    const std::int64_t x1 = std::min<std::int64_t>({clip.right, buffer.width, std::int64_t{x} + coverageW});
    const std::int64_t y1 = std::min<std::int64_t>({clip.bottom, buffer.height, std::int64_t{y} + coverageH});
    if (x0 >= x1 || y0 >= y1) return;
    const std::uint8_t blue = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, red = colour & 0xFF;
    for (std::int64_t py = y0; py < y1; ++py) {
        // Skips the coverage rows and columns that were clipped away: with x = -3 and x0 = 0,
        // reading starts at the fourth byte of a row.
        const std::uint8_t* cov =
            coverage + std::size_t(py - y) * std::size_t(coverageW) + std::size_t(x0 - x);
        std::uint8_t* p = buffer.pixels + std::size_t(buffer.height - 1 - py) * std::size_t(buffer.stride) +
                          std::size_t(x0) * 3;
        for (std::int64_t px = x0; px < x1; ++px, p += 3) {
            // The coverage pointer moves on before either `continue`, so it stays in step with
            // `p`.
            const unsigned a = *cov++;
            if (a == 0) continue;
            // Full coverage gives what Blend would, without its arithmetic.
            if (a == 255) {
                p[0] = blue, p[1] = green, p[2] = red;
                continue;
            }
            p[0] = Blend(p[0], blue, a);
            p[1] = Blend(p[1], green, a);
            p[2] = Blend(p[2], red, a);
        }
    }
}

}  // namespace gw::web
