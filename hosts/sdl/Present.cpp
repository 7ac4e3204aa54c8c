// Back buffers and presentation: rectangles are converted into the window's shadow picture on the
// calling thread and reach the screen on the UI thread.
#include <algorithm>
#include <cstring>
#include <new>

#include "SdlBackend.h"
#include "Surface.h"
#include "platform/MemoryBackBuffer.h"

namespace gw::platform {

using namespace gw::sdl;

namespace {

// While the UI thread is held up (a message box, a slow X server), frames keep presenting; past this
// many rectangles waiting for the screen, the next flush shows the whole window instead, so the queue
// stays small without joining the rectangles of different frames into bounding boxes.
constexpr std::size_t kMaxPendingRects = 64;

void AddPendingRects(SystemWindow& window, const std::vector<SDL_Rect>& frame) {
    std::vector<SDL_Rect>& pending = window.pendingRects;
    if (!pending.empty() && pending.size() + frame.size() > kMaxPendingRects) {
        pending.assign(1, SDL_Rect{0, 0, window.shadow->w, window.shadow->h});
        return;
    }
    // A whole-window refresh already waiting covers everything that follows.
    if (pending.size() == 1 && pending.front().w == window.shadow->w &&
        pending.front().h == window.shadow->h && pending.front().x == 0 && pending.front().y == 0)
        return;
    pending.insert(pending.end(), frame.begin(), frame.end());
}

}  // namespace

BackBuffer* CreateBackBuffer(WindowHandle /*window*/, int width, int height) {
    return NewMemoryBackBuffer(width, height);
}

void DestroyBackBuffer(BackBuffer* buffer) { DeleteMemoryBackBuffer(buffer); }

// Presenting needs no preparation: the shadow picture exists from the window's creation.
void BeginPresentation(WindowHandle, BackBuffer&, int, int) {}
void EndPresentation(WindowHandle) {}

void PresentFrame(WindowHandle window, const BackBuffer& buffer, const IntRect* rects, std::size_t count) {
    if (!SystemWindowExists(window) || count == 0) return;
    Backend& b = State();
    {
        std::lock_guard lock(b.mutex);
        if (window->destroyed || window->shadow == nullptr) return;
        // Clip to the client area; the frame around it belongs to the backend.
        const int clientW = window->shadow->w - 2 * window->inset;
        const int clientH = window->shadow->h - 2 * window->inset;
        const gw::sdl::BackBufferView view{buffer.pixels, buffer.width, buffer.height, buffer.stride};
        // The whole frame goes into the shadow picture and the pending list under one hold of the
        // backend lock, so a flush on the UI thread sees all of it or none of it.
        thread_local std::vector<SDL_Rect> frame;
        frame.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const IntRect& r = rects[i];
            const int left = std::max(r.left, 0), top = std::max(r.top, 0);
            const int right = std::min(r.right, clientW), bottom = std::min(r.bottom, clientH);
            if (left >= right || top >= bottom) continue;
            const SDL_Rect done =
                gw::sdl::CopyBackBufferRect(view, SDL_Rect{left, top, right - left, bottom - top},
                                            window->shadow, window->inset, window->inset);
            if (done.w > 0 && done.h > 0) frame.push_back(done);
        }
        if (frame.empty()) return;
        AddPendingRects(*window, frame);
    }
    if (OnUiThread()) {
        FlushPending();
    } else {
        b.flushQueued = true;  // the UI thread carries it out on its next pass
        NoteQueuedPresent();
        WakeUiThread();
    }
}

// Text is drawn straight into the buffer's pixels; nothing is held back.
void FlushDrawing(BackBuffer&) {}

}  // namespace gw::platform
