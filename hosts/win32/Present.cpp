// Back buffers as DIB sections selected into memory drawing contexts, and their presentation to the
// window through DrawDib (or a plain copy from the memory context when DrawDib is not prepared).
#include <algorithm>
#include <cstring>
#include <vector>

#include "Win32Backend.h"

namespace gw::win32 {
namespace {

BufferSystem* SystemOf(const platform::BackBuffer& buffer) {
    return static_cast<BufferSystem*>(buffer.system);
}

// Hands what was just drawn into a window of another thread on to the display. Some window systems
// keep a window's drawing in a client-side surface and copy it to the display only when a thread waits
// for messages (or when a later drawing call happens to come due): rectangles the frame thread presents
// while the window's own thread sleeps in its message loop would stay off the screen, and the screen
// would show a frame with some of its rectangles missing, such as a moving sprite with a band cut off,
// until the next copy, or for good once the scene holds still. A message wait that returns at once is
// such a wait and costs nothing where drawing goes straight to the display. The window's own thread is
// left alone: it is back in its message loop, which does the same, as soon as its handler returns, and a
// wait there could deliver system events in the middle of a redraw.
void ShowPresentedDrawing(const platform::SystemWindow& window) {
    if (GetWindowThreadProcessId(window.hwnd, nullptr) == GetCurrentThreadId()) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace
}  // namespace gw::win32

namespace gw::platform {

using namespace gw::win32;

BackBuffer* CreateBackBuffer(WindowHandle window, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    const int stride = ((24 * width + 31) & ~31) / 8;
    auto system = std::make_unique<BufferSystem>();
    BITMAPINFOHEADER& header = system->info.header;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;  // positive: rows bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(height) * static_cast<DWORD>(stride);
    header.biXPelsPerMeter = 2816;
    header.biYPelsPerMeter = 2816;
    system->window = window;

    const bool ownDc = window && window->dc;
    const HDC reference = ownDc ? window->dc : GetDC(nullptr);
    void* bits = nullptr;
    system->bitmap = CreateDIBSection(reference, reinterpret_cast<const BITMAPINFO*>(&system->info),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    system->memoryDc = system->bitmap ? CreateCompatibleDC(reference) : nullptr;
    if (!ownDc) ReleaseDC(nullptr, reference);
    if (!system->bitmap || !system->memoryDc || !bits) {
        if (system->memoryDc) DeleteDC(system->memoryDc);
        if (system->bitmap) DeleteObject(system->bitmap);
        return nullptr;
    }
    system->previousBitmap = SelectObject(system->memoryDc, system->bitmap);
    std::memset(bits, 0, header.biSizeImage);

    auto* buffer = new BackBuffer;
    buffer->pixels = static_cast<std::uint8_t*>(bits);
    buffer->width = width;
    buffer->height = height;
    buffer->stride = stride;
    buffer->system = system.release();
    return buffer;
}

void DestroyBackBuffer(BackBuffer* buffer) {
    if (!buffer) return;
    if (BufferSystem* system = SystemOf(*buffer)) {
        if (system->window && system->window->presented == buffer) system->window->presented = nullptr;
        GdiFlush();
        SelectObject(system->memoryDc, system->previousBitmap);
        DeleteDC(system->memoryDc);
        DeleteObject(system->bitmap);
        delete system;
    }
    delete buffer;
}

void BeginPresentation(WindowHandle window, BackBuffer& buffer, int clientWidth, int clientHeight) {
    BufferSystem* system = SystemOf(buffer);
    if (!window || !window->dc || !system) return;
    if (!window->drawDib) window->drawDib = DrawDibOpen();
    if (!window->drawDib) return;
    // Source and destination the same size: the client area shows the top-left part of the buffer.
    if (!DrawDibBegin(window->drawDib, window->dc, clientWidth, clientHeight, &system->info.header,
                      clientWidth, clientHeight, 0)) {
        DrawDibClose(window->drawDib);
        window->drawDib = nullptr;
        return;
    }
    window->presented = &buffer;
}

void EndPresentation(WindowHandle window) {
    if (!window || !window->drawDib) return;
    DrawDibEnd(window->drawDib);
    DrawDibClose(window->drawDib);
    window->drawDib = nullptr;
    window->presented = nullptr;
}

void PresentFrame(WindowHandle window, const BackBuffer& buffer, const IntRect* rects, std::size_t count) {
    BufferSystem* system = SystemOf(buffer);
    if (!window || !window->dc || window->destroyed || !system || count == 0) return;
    RECT client{};
    if (!GetClientRect(window->hwnd, &client)) return;
    const LONG width = std::min(static_cast<LONG>(buffer.width), client.right);
    const LONG height = std::min(static_cast<LONG>(buffer.height), client.bottom);
    // The frame's rectangles become one clip region, and one copy of their bounding box through it puts
    // the whole frame on the screen at once: a copy per rectangle would let the display show (and a
    // screenshot catch) a frame with only some of its rectangles.
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    auto* parts = reinterpret_cast<RECT*>(region->Buffer);
    RECT bounds{width, height, 0, 0};
    DWORD n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const RECT r{std::max(rects[i].left, 0), std::max(rects[i].top, 0),
                     std::min(static_cast<LONG>(rects[i].right), width),
                     std::min(static_cast<LONG>(rects[i].bottom), height)};
        if (r.left >= r.right || r.top >= r.bottom) continue;
        parts[n++] = r;
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                  std::max(bounds.bottom, r.bottom)};
    }
    if (n == 0) return;
    region->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, n, static_cast<DWORD>(n * sizeof(RECT)), bounds};
    // Without the region (the system refused it) the bounding box is copied whole: more pixels, but
    // every one of them is the buffer's current picture.
    const HRGN clip = n > 1 ? ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region) : nullptr;
    if (clip) SelectClipRgn(window->dc, clip);
    const int left = bounds.left, top = bounds.top, w = bounds.right - bounds.left,
              h = bounds.bottom - bounds.top;
    GdiFlush();  // text drawn into the memory context must be in the pixels first
    if (window->drawDib && window->presented == &buffer) {
        DrawDibDraw(window->drawDib, window->dc, left, top, w, h, &system->info.header, buffer.pixels, left,
                    top, w, h, DDF_SAME_HDC);
    } else {
        BitBlt(window->dc, left, top, w, h, system->memoryDc, left, top, SRCCOPY);
    }
    ++State().screenCopies;
    if (clip) {
        SelectClipRgn(window->dc, nullptr);
        DeleteObject(clip);
    }
    ShowPresentedDrawing(*window);
}

void FlushDrawing(BackBuffer&) { GdiFlush(); }

}  // namespace gw::platform
