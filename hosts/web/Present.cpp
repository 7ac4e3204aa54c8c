// Back buffers and presentation: rectangles of the 24-bit bottom-up buffer put into the window's canvas.
#include <new>

#include "Js.h"
#include "WebBackend.h"
#include "platform/MemoryBackBuffer.h"

namespace gw::platform {

BackBuffer* CreateBackBuffer(WindowHandle /*window*/, int width, int height) {
    return NewMemoryBackBuffer(width, height);
}

void DestroyBackBuffer(BackBuffer* buffer) { DeleteMemoryBackBuffer(buffer); }

// A canvas needs no preparation: it exists from the window's creation.
void BeginPresentation(WindowHandle, BackBuffer&, int, int) {}
void EndPresentation(WindowHandle) {}

void PresentFrame(WindowHandle window, const BackBuffer& buffer, const IntRect* rects, std::size_t count) {
    web::PresentRects(window, buffer, rects, static_cast<int>(count));
}

// Text is blended straight into the buffer; nothing is held back.
void FlushDrawing(BackBuffer&) {}

}  // namespace gw::platform

namespace gw::web {

void PresentRects(platform::WindowHandle window, const platform::BackBuffer& buffer,
                  const platform::IntRect* rects, int count) {
    if (window == nullptr || !window->exists || rects == nullptr) return;
    const int clientW = window->outer.right - window->outer.left - 2 * window->inset;
    const int clientH = window->outer.bottom - window->outer.top - 2 * window->inset;
    if (clientW <= 0 || clientH <= 0) return;
    if (window->presentedW != clientW || window->presentedH != clientH) {
        // The canvas is as large as the client area; a new size starts from what a new canvas shows.
        window->presented.assign(std::size_t(clientW) * std::size_t(clientH) * 4, 0);
        window->presentedW = clientW;
        window->presentedH = clientH;
    }
    static std::vector<platform::IntRect> frame;  // the page has one thread
    frame.clear();
    const std::size_t rowBytes = std::size_t(clientW) * 4;
    for (int i = 0; i < count; ++i) {
        platform::IntRect r = rects[i];
        if (r.right <= r.left || r.bottom <= r.top || !ClipToBuffer(buffer, clientW, clientH, r)) continue;
        BgrBottomUpToRgbaRows(
            buffer, r.left, r.top, r.right - r.left, r.bottom - r.top,
            window->presented.data() + std::size_t(r.top) * rowBytes + std::size_t(r.left) * 4, rowBytes);
        frame.push_back(r);
    }
    if (frame.empty()) return;
    // x, y, w, h a rectangle, for the page.
    static std::vector<std::int32_t> regions;
    regions.clear();
    const auto add = [&](const platform::IntRect& r) {
        regions.insert(regions.end(), {r.left, r.top, r.right - r.left, r.bottom - r.top});
    };
    platform::IntRect box;
    if (PutBoundingBox(frame.data(), static_cast<int>(frame.size()), box)) {
        add(box);
    } else {
        for (const platform::IntRect& r : frame) add(r);
    }
    gw_js_present_regions(window->id, window->presented.data(), clientW, clientH, regions.data(),
                          static_cast<int>(regions.size() / 4));
}

}  // namespace gw::web
