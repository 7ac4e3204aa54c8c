// The canvas that drawable objects draw in and post to: a back buffer, and the sink for their region
// notices and scene membership, which the window above implements.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/Orect.h"
#include "platform/Platform.h"

// The drawable objects live above the canvas: it hands their pointers on to the sink and never
// follows them.
class OGraph;

namespace gw::canvas {

// The bitmap header that describes a back buffer (the standard 40-byte header).
struct BitmapHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: rows bottom-up; negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 2816;
    std::int32_t yPelsPerMeter = 2816;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapHeader) == 40, "the bitmap header is 40 bytes");

class Canvas {
public:
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // ---- Sink: what drawable objects tell the scene that shows them ----
    // A region notice (kind 0 show, 1 hide) of `source`, which climbed to the canvas through `top`.
    virtual void RecordRegion(OGraph* top, OGraph* source, std::uint8_t kind, const ORECT& rect) = 0;
    // Puts a top-level object into the scene, or takes it out (an object detached or released).
    virtual void AddObject(OGraph* object) = 0;
    virtual void RemoveObject(OGraph* object) = 0;
    // The scene is being released: objects no longer leave it one by one.
    virtual bool IsClosing() const = 0;

    // Whether `canvas` exists: a link to a canvas is followed only while it does. Under the engine lock
    // or taking it, as the set changes only under it.
    static bool IsLive(const Canvas* canvas);

    // ---- Back buffer: as large as the screen when it was made, 24 bits, rows bottom-up ----
    BitmapHeader bufferHeader;
    std::uint8_t* pixels = nullptr;
    gw::platform::BackBuffer* buffer = nullptr;
    std::vector<std::uint8_t> backgroundRow;  // one stride of the background pixel
    int stride = 0;
    int bytesPerPixel = 3;
    std::uint8_t backgroundPixel[3] = {0, 0, 0};  // blue, green, red
    // The client area: the top-left part of the buffer that is on screen.
    float width = 0;
    float height = 0;

    int BufferWidth() const { return bufferHeader.width; }
    int BufferHeight() const { return bufferHeader.height < 0 ? -bufferHeader.height : bufferHeader.height; }

protected:
    Canvas() = default;
    ~Canvas() = default;
    // The canvas exists from JoinLiveSet to LeaveLiveSet (its owner's construction to its end).
    void JoinLiveSet();
    void LeaveLiveSet();
};

}  // namespace gw::canvas
