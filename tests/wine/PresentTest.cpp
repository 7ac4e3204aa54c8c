// Presentation under Wine as the program does it: the frame thread presents the rectangles of a moving
// sprite while the window's own thread waits in its message loop, and the screen is read back at once.
#include <gtest/gtest.h>

#include "hosts/win32/Win32Backend.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace P = gw::platform;

constexpr COLORREF kBackground = RGB(0xC0, 0xC0, 0xFF);
constexpr COLORREF kSprite = RGB(0xE0, 0x20, 0x10);

void Fill(P::BackBuffer& b, const RECT& r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            std::uint8_t* p = b.pixels + (b.height - 1 - y) * b.stride + 3 * x;
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
        }
}

// The rectangles a redraw presents for a sprite that moved from `from` to `to`: the old place, then
// the pieces of the new place outside it (above, right, below, left), as the scene's dirty list has them.
std::vector<RECT> DirtyRectangles(const RECT& from, const RECT& to) {
    std::vector<RECT> dirty{from};
    if (to.top >= from.bottom || to.right <= from.left || to.bottom <= from.top || to.left >= from.right) {
        dirty.push_back(to);
        return dirty;
    }
    RECT c = to;
    if (c.top < from.top) dirty.push_back({c.left, c.top, c.right, from.top}), c.top = from.top;
    if (c.right > from.right) dirty.push_back({from.right, c.top, c.right, c.bottom}), c.right = from.right;
    if (c.bottom > from.bottom)
        dirty.push_back({c.left, from.bottom, c.right, c.bottom}), c.bottom = from.bottom;
    if (c.left < from.left) dirty.push_back({c.left, c.top, from.left, c.bottom});
    return dirty;
}

// How many pixels of the client rectangle `r` differ between what the display shows (read through
// the screen's drawing context, not the window's) and the back buffer.
int PixelsOffScreen(P::WindowHandle window, const P::BackBuffer& buffer, const RECT& r) {
    POINT origin{0, 0};
    ClientToScreen(window->hwnd, &origin);
    const int width = r.right - r.left, height = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, so row y is y
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    const HBITMAP copy = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, width, height, screen, origin.x + r.left, origin.y + r.top, SRCCOPY);
    GdiFlush();
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* shown = static_cast<const std::uint8_t*>(bits) + 4 * (y * width + x);
            const std::uint8_t* held =
                buffer.pixels + (buffer.height - 1 - (r.top + y)) * buffer.stride + 3 * (r.left + x);
            if (shown[0] != held[0] || shown[1] != held[1] || shown[2] != held[2]) ++differing;
        }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(copy);
    ReleaseDC(nullptr, screen);
    return differing;
}

TEST(Win32Presentation, WhatTheFrameThreadPresentsIsOnTheScreenAtOnce) {
    P::WindowSpec spec;
    spec.outerWidth = 200;
    spec.outerHeight = 150;
    spec.caption = "Presentation test";
    spec.styleFlags = P::kStyleBorderless | P::kStyleFixedSize | P::kStyleThinFrame;
    spec.background = 0xFFC0C0;
    const P::WindowHandle window = P::CreateSystemWindow(spec);
    ASSERT_NE(window, nullptr);
    P::ShowSystemWindow(window);
    const P::Size client = P::ClientSize(window);
    const P::Size screen = P::ScreenSize();
    P::BackBuffer* buffer = P::CreateBackBuffer(window, screen.width, screen.height);
    ASSERT_NE(buffer, nullptr);
    P::BeginPresentation(window, *buffer, client.width, client.height);
    const RECT clientRect{0, 0, client.width, client.height};
    Fill(*buffer, clientRect, kBackground);

    // Motions of a 20 x 20 sprite, each for a few frames: overlapping steps in every direction (bands
    // of 1 to 5 pixels), a jump, and steps across the bottom and right edges of the client area.
    struct Motion {
        int dx, dy, frames;
    };
    const Motion motions[] = {{0, 3, 6}, {3, 0, 6},   {0, -4, 5}, {-5, 0, 5},
                              {1, 1, 4}, {60, 40, 1}, {0, 5, 12}, {6, 0, 12}};
    struct Outcome {
        int frame = -1, differing = 0;
        std::string dirty;
    } firstWrong;
    int wrongFrames = 0, frameCount = 0;
    const DWORD uiThread = GetCurrentThreadId();

    std::thread frames([&] {
        P::Present(window, *buffer, 0, 0, client.width, client.height);
        RECT sprite{20, 10, 40, 30};
        Fill(*buffer, sprite, kSprite);
        P::Present(window, *buffer, sprite.left, sprite.top, 20, 20);
        int frame = 0;
        for (const Motion& motion : motions)
            for (int i = 0; i < motion.frames; ++i, ++frame) {
                const RECT from = sprite;
                OffsetRect(&sprite, motion.dx, motion.dy);
                Fill(*buffer, from, kBackground);
                Fill(*buffer, sprite, kSprite);
                P::FlushDrawing(*buffer);
                std::string dirty;
                for (const RECT& r : DirtyRectangles(from, sprite)) {
                    P::Present(window, *buffer, r.left, r.top, r.right - r.left, r.bottom - r.top);
                    dirty += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                             std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
                }
                RECT seen{};
                UnionRect(&seen, &from, &sprite);
                IntersectRect(&seen, &seen, &clientRect);
                const int differing = PixelsOffScreen(window, *buffer, seen);
                if (differing && wrongFrames++ == 0) firstWrong = {frame, differing, dirty};
                frameCount = frame + 1;
                Sleep(25);  // the game window's 40 frames per second
            }
        PostThreadMessageA(uiThread, WM_QUIT, 0, 0);
    });
    int exitCode = 0;
    while (P::PumpEvent(exitCode)) {
    }
    frames.join();
    EXPECT_EQ(wrongFrames, 0) << "of " << frameCount << " frames; the first, frame " << firstWrong.frame
                              << ": " << firstWrong.differing << " pixels not on the screen after presenting"
                              << firstWrong.dirty;

    P::EndPresentation(window);
    P::DestroyBackBuffer(buffer);
    DestroyWindow(window->hwnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(Win32Presentation, AFrameOfManyRectanglesIsOneCopyThroughItsRegion) {
    P::WindowSpec spec;
    spec.outerWidth = 300;
    spec.outerHeight = 200;
    spec.caption = "Frame test";
    spec.styleFlags = P::kStyleBorderless | P::kStyleFixedSize | P::kStyleThinFrame;
    spec.background = 0xFFC0C0;
    const P::WindowHandle window = P::CreateSystemWindow(spec);
    ASSERT_NE(window, nullptr);
    P::ShowSystemWindow(window);
    const P::Size client = P::ClientSize(window);
    const P::Size screen = P::ScreenSize();
    P::BackBuffer* buffer = P::CreateBackBuffer(window, screen.width, screen.height);
    ASSERT_NE(buffer, nullptr);
    P::BeginPresentation(window, *buffer, client.width, client.height);
    const RECT clientRect{0, 0, client.width, client.height};
    Fill(*buffer, clientRect, kBackground);
    P::Present(window, *buffer, 0, 0, client.width, client.height);

    // Sixty sprites' worth of rectangles spread over the window, and a band between them that is drawn
    // into the buffer but not presented.
    Fill(*buffer, clientRect, kSprite);
    std::vector<P::IntRect> frame;
    for (int i = 0; i < 60; ++i) {
        const int x = (i % 10) * 28, y = (i / 10) * 30;
        frame.push_back({x, y, x + 20, y + 20});
    }
    const unsigned before = gw::win32::State().screenCopies;
    P::PresentFrame(window, *buffer, frame.data(), frame.size());
    EXPECT_EQ(gw::win32::State().screenCopies - before, 1u) << "one copy for the whole frame";
    // Presented on the window's own thread, the drawing reaches the display when the thread next
    // looks at its messages, as its message loop does right after a redraw.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    int off = 0;
    for (const P::IntRect& r : frame)
        off += PixelsOffScreen(window, *buffer, {r.left, r.top, r.right, r.bottom});
    EXPECT_EQ(off, 0) << "every rectangle of the frame is on the screen";
    EXPECT_EQ(PixelsOffScreen(window, *buffer, {20, 0, 28, 20}), 8 * 20)
        << "the gap between two was not copied";

    P::EndPresentation(window);
    P::DestroyBackBuffer(buffer);
    DestroyWindow(window->hwnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace
