// Back buffers and presentation: rectangles are converted into the window's shadow picture on the
// calling thread and reach the screen on the UI thread.
#include <algorithm>
#include <cstring>
#include <new>

#include "SdlBackend.h"
#include "Surface.h"

namespace gw::platform {

using namespace sdl_backend;

namespace {

// While the UI thread is held up (a message box, a slow X server), frames keep presenting; past this
// many rectangles the queue collapses into their bounding box, so it stays small.
constexpr std::size_t kMaxPendingRects = 64;

void AddPendingRect(std::vector<SDL_Rect>& pending, const SDL_Rect& r) {
    pending.push_back(r);
    if (pending.size() <= kMaxPendingRects) return;
    SDL_Rect all = pending.front();
    for (const SDL_Rect& p : pending) SDL_UnionRect(&all, &p, &all);
    pending.assign(1, all);
}

}  // namespace

BackBuffer* CreateBackBuffer(WindowHandle /*window*/, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
    const int stride = ((24 * width + 31) & ~31) / 8;
    auto* buffer = new (std::nothrow) BackBuffer;
    if (buffer == nullptr) return nullptr;
    buffer->pixels = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(stride) * height]();
    if (buffer->pixels == nullptr) {
        delete buffer;
        return nullptr;
    }
    buffer->width = width;
    buffer->height = height;
    buffer->stride = stride;
    return buffer;
}

void DestroyBackBuffer(BackBuffer* buffer) {
    if (buffer == nullptr) return;
    delete[] buffer->pixels;
    delete buffer;
}

// Presenting needs no preparation: the shadow picture exists from the window's creation.
void BeginPresentation(WindowHandle, BackBuffer&, int, int) {}
void EndPresentation(WindowHandle) {}

void Present(WindowHandle window, const BackBuffer& buffer, int x, int y, int w, int h) {
    if (!SystemWindowExists(window) || w <= 0 || h <= 0) return;
    Backend& b = State();
    {
        std::lock_guard lock(b.mutex);
        if (window->destroyed || window->shadow == nullptr) return;
        // Clip to the client area; the frame around it belongs to the backend.
        const int clientW = window->shadow->w - 2 * window->inset;
        const int clientH = window->shadow->h - 2 * window->inset;
        const int left = std::max(x, 0), top = std::max(y, 0);
        const int right = std::min(x + w, clientW), bottom = std::min(y + h, clientH);
        if (left >= right || top >= bottom) return;
        const gw::sdl::BackBufferView view{buffer.pixels, buffer.width, buffer.height, buffer.stride};
        const SDL_Rect done = gw::sdl::CopyBackBufferRect(view, SDL_Rect{left, top, right - left, bottom - top},
                                                          window->shadow, window->inset, window->inset);
        if (done.w <= 0 || done.h <= 0) return;
        AddPendingRect(window->pendingRects, done);
    }
    if (OnUiThread()) {
        FlushPending();
    } else {
        b.flushQueued = true;  // the UI thread carries it out on its next pass
    }
}

// Text is drawn straight into the buffer's pixels; nothing is held back.
void FlushDrawing(BackBuffer&) {}

}  // namespace gw::platform
