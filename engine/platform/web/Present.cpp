// Back buffers and presentation: rectangles of the 24-bit bottom-up buffer put into the window's canvas.
#include <new>

#include "Js.h"
#include "WebBackend.h"
#include "engine/platform/MemoryBackBuffer.h"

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
    std::vector<std::uint8_t>& rgba = State().rgba;
    for (int i = 0; i < count; ++i) {
        platform::IntRect r = rects[i];
        if (r.right <= r.left || r.bottom <= r.top || !ClipToBuffer(buffer, clientW, clientH, r)) continue;
        const int w = r.right - r.left, h = r.bottom - r.top;
        rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        BgrBottomUpToRgba(buffer, r.left, r.top, w, h, rgba.data());
        gw_js_present(window->id, rgba.data(), w, h, r.left, r.top);
    }
}

}  // namespace gw::web
