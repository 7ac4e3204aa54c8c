// Headless back buffers and presentation: every presented rectangle is logged, with the call it came in,
// and copied to a screen image.
#include <algorithm>
#include <cstring>

#include "platform/RowCopy.h"
#include "hosts/headless/State.h"

namespace gw::platform {

using headless::State;

namespace {

// The back buffer starts on a page boundary, like the screen image (PageAligned in State.h).
constexpr std::align_val_t kBufferAlignment = PageAligned<std::uint8_t>::kPage;

}  // namespace

// The window only points at the buffer; whoever asked for it ends it with DestroyBackBuffer.
BackBuffer* CreateBackBuffer(WindowHandle window, int width, int height) {
    if (!window || width <= 0 || height <= 0) return nullptr;
    auto* buffer = new BackBuffer;
    buffer->width = width;
    buffer->height = height;
    // Rows are padded to a multiple of 4 bytes. For width 5: 120 bits + 31 = 151, rounded down to
    // 128, gives 16 bytes for 15 bytes of pixels.
    buffer->stride = ((24 * width + 31) & ~31) / 8;
    const std::size_t bytes = static_cast<std::size_t>(buffer->stride) * height;
    buffer->pixels = static_cast<std::uint8_t*>(::operator new(bytes, kBufferAlignment));
    // Raw operator new leaves the memory unset; zeroing it makes the buffer start black.
    std::memset(buffer->pixels, 0, bytes);
    buffer->system = window;
    std::lock_guard lock(State().mutex);
    window->buffer = buffer;
    return buffer;
}

// The window is unlinked under the lock before the memory goes, so BackBufferOf cannot hand out a
// freed buffer. The link is cleared only if it still names this buffer, as a newer one may have
// replaced it. The pixels need the aligned delete that matches their aligned new.
void DestroyBackBuffer(BackBuffer* buffer) {
    if (!buffer) return;
    {
        std::lock_guard lock(State().mutex);
        auto* window = static_cast<SystemWindow*>(buffer->system);
        if (window && window->buffer == buffer) window->buffer = nullptr;
    }
    ::operator delete(buffer->pixels, kBufferAlignment);
    delete buffer;
}

void BeginPresentation(WindowHandle, BackBuffer&, int, int) {}
void EndPresentation(WindowHandle) {}
void FlushDrawing(BackBuffer&) {}

void PresentFrame(WindowHandle window, const BackBuffer& buffer, const IntRect* rects, std::size_t count) {
    const Size client = ClientSize(window);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!window || count == 0) return;
    // Counted once per call, however many rectangles it carries; a call with none is not counted.
    ++s.presentCalls;
    // A destroyed window has no screen left to copy to; what it was sent is still logged.
    const std::size_t need = window->exists ? static_cast<std::size_t>(client.width) * client.height * 3 : 0;
    // A changed byte count discards the old image and starts from black; for a destroyed window it
    // empties the image.
    if (window->screen.size() != need) window->screen.assign(need, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const IntRect& r = rects[i];
        // The log keeps the rectangle as it was asked for, before the clipping below.
        if (s.logPresents)
            s.presents.push_back({window, r.left, r.top, r.right - r.left, r.bottom - r.top, s.presentCalls});
        const int left = std::max(r.left, 0), top = std::max(r.top, 0);
        // The buffer and the client area can differ in size, so the copy stays within both.
        const int right = std::min({r.right, buffer.width, client.width});
        const int bottom = std::min({r.bottom, buffer.height, client.height});
        if (left >= right || top >= bottom || need == 0) continue;
        // The buffer is bottom-up and the screen image top-down: the rows run opposite ways.
        const std::size_t bytes = static_cast<std::size_t>(right - left) * 3;
        // Image row `top` is buffer row height - 1 - top: with height 600, row 10 is found at 589.
        // The negative stride then walks down the picture.
        const std::uint8_t* from =
            buffer.pixels + static_cast<std::size_t>(buffer.height - 1 - top) * buffer.stride + 3 * left;
        // Screen rows are packed without padding, so their step is width * 3 and not the buffer's
        // stride.
        std::uint8_t* to = window->screen.data() + (static_cast<std::size_t>(top) * client.width + left) * 3;
        CopyRows(to, 3 * static_cast<std::ptrdiff_t>(client.width), from,
                 -static_cast<std::ptrdiff_t>(buffer.stride), bytes, bottom - top);
    }
}

}  // namespace gw::platform

namespace gw::headless {

// Returns a copy made under the lock, so later presents do not change what the caller holds.
const std::vector<PresentRecord> PresentLog() {
    std::lock_guard lock(State().mutex);
    return State().presents;
}

void KeepPresentLog(bool keep) {
    std::lock_guard lock(State().mutex);
    State().logPresents = keep;
}

void ClearPresentLog() {
    std::lock_guard lock(State().mutex);
    State().presents.clear();
}

std::uint64_t PresentCalls() {
    std::lock_guard lock(State().mutex);
    return State().presentCalls;
}

// The pointer is good only until DestroyBackBuffer is called for it.
platform::BackBuffer* BackBufferOf(WindowHandle window) {
    std::lock_guard lock(State().mutex);
    return window ? window->buffer : nullptr;
}

std::uint32_t ScreenPixel(WindowHandle window, int x, int y) {
    const platform::Size client = platform::ClientSize(window);
    std::lock_guard lock(State().mutex);
    if (!window || x < 0 || y < 0 || x >= client.width || y >= client.height) return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * client.width + x) * 3;
    // Before the first present the screen image may still be empty, and the pixel reads as 0.
    if (at + 3 > window->screen.size()) return 0;
    const std::uint8_t* p = &window->screen[at];
    // Bytes lie in blue, green, red order: 0x10, 0x20, 0x30 in memory gives 0x302010.
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace gw::headless
