// The contract's back buffers and presentation: the documented pixel layout, rectangles shown where
// they are and nothing between them, clipping to the client area, and frames from another thread.
#include <thread>

#include "Contract.h"

namespace gw::contract {
namespace {

TEST_F(Contract, ABackBufferIsZeroedBottomUpBgrWithRowsPaddedToFourBytes) {
    Recorder rec;
    const gp::WindowHandle w = Shown(300, 200, rec);
    ASSERT_NE(w, nullptr);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 801, 600);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->width, 801);
    EXPECT_EQ(buffer->height, 600);
    EXPECT_EQ(buffer->stride, 2404);  // 801 * 3 = 2403, padded to 4 bytes
    int nonZero = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 801 * 3; ++x) nonZero += buffer->pixels[y * buffer->stride + x] != 0;
    EXPECT_EQ(nonZero, 0);
    // Pixel (x, y) starts at (height - 1 - y) * stride + 3 * x, bytes blue, green, red.
    std::uint8_t* p = buffer->pixels + (600 - 1 - 7) * 2404 + 3 * 5;
    p[0] = 0x10, p[1] = 0x20, p[2] = 0x30;
    const gp::Size client = gp::ClientSize(w);
    gp::BeginPresentation(w, *buffer, client.width, client.height);
    gp::FlushDrawing(*buffer);
    gp::Present(w, *buffer, 0, 0, 20, 20);
    Pump();
    EXPECT_EQ(ShownRgb(w, 5, 7), 0x302010u);
    EXPECT_EQ(ShownRgb(w, 5, 8), 0x000000u);
    gp::EndPresentation(w);
    gp::DestroyBackBuffer(buffer);
}

TEST_F(Contract, PresentedRectanglesAreShownWhereTheyAreAndStopAtTheClientArea) {
    Recorder rec;
    const gp::WindowHandle w = Shown(100, 80, rec);  // client 94 x 74
    ASSERT_NE(w, nullptr);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 200, 150);
    ASSERT_NE(buffer, nullptr);
    Pattern(*buffer);
    gp::BeginPresentation(w, *buffer, 94, 74);
    const std::uint32_t beside = ShownRgb(w, 15, 20);
    gp::Present(w, *buffer, 10, 20, 5, 4);
    Pump();
    EXPECT_EQ(ShownRgb(w, 10, 20), PatternRgb(10, 20));
    EXPECT_EQ(ShownRgb(w, 14, 23), PatternRgb(14, 23));
    EXPECT_EQ(ShownRgb(w, 15, 20), beside) << "right of the rectangle: untouched";
    // A rectangle running past the client area and the buffer shows its part inside both.
    gp::Present(w, *buffer, 90, 70, 50, 50);
    gp::Present(w, *buffer, -5, -5, 8, 8);
    Pump();
    EXPECT_EQ(ShownRgb(w, 93, 73), PatternRgb(93, 73));
    EXPECT_EQ(ShownRgb(w, 90, 70), PatternRgb(90, 70));
    EXPECT_EQ(ShownRgb(w, 0, 0), PatternRgb(0, 0));
    EXPECT_EQ(ShownRgb(w, 2, 2), PatternRgb(2, 2));
    EXPECT_TRUE(gp::SystemWindowExists(w));
    gp::EndPresentation(w);
    gp::DestroyBackBuffer(buffer);
}

TEST_F(Contract, AFramesRectanglesAreShownWithoutWhatLiesBetweenThem) {
    Recorder rec;
    const gp::WindowHandle w = Shown(300, 200, rec);
    ASSERT_NE(w, nullptr);
    const gp::Size client = gp::ClientSize(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, client.width, client.height);
    ASSERT_NE(buffer, nullptr);
    gp::BeginPresentation(w, *buffer, client.width, client.height);
    Pattern(*buffer);
    gp::Present(w, *buffer, 0, 0, client.width, client.height);
    Pump();
    // The whole buffer turns one colour, but only three places far apart are presented: no bounding
    // box may join them.
    for (int y = 0; y < buffer->height; ++y)
        for (int x = 0; x < buffer->width; ++x) {
            std::uint8_t* p = buffer->pixels + (buffer->height - 1 - y) * buffer->stride + 3 * x;
            p[0] = 0x30, p[1] = 0x20, p[2] = 0x10;
        }
    const gp::IntRect frame[] = {{0, 0, 10, 10}, {200, 150, 230, 170}, {100, 20, 101, 190}};
    gp::PresentFrame(w, *buffer, frame, std::size(frame));
    Pump();
    EXPECT_EQ(ShownRgb(w, 0, 0), 0x102030u);
    EXPECT_EQ(ShownRgb(w, 9, 9), 0x102030u);
    EXPECT_EQ(ShownRgb(w, 229, 169), 0x102030u);
    EXPECT_EQ(ShownRgb(w, 100, 100), 0x102030u);
    EXPECT_EQ(ShownRgb(w, 10, 10), PatternRgb(10, 10));
    EXPECT_EQ(ShownRgb(w, 150, 100), PatternRgb(150, 100)) << "between the rectangles nothing was shown";
    EXPECT_EQ(ShownRgb(w, 101, 100), PatternRgb(101, 100));
    EXPECT_EQ(ShownRgb(w, 199, 160), PatternRgb(199, 160));
    gp::EndPresentation(w);
    gp::DestroyBackBuffer(buffer);
}

TEST_F(Contract, FramesPresentedFromAnotherThreadAreShownWhole) {
    GW_CONTRACT_REQUIRES(Threads);
    Recorder rec;
    const gp::WindowHandle w = Shown(300, 300, rec);
    ASSERT_NE(w, nullptr);
    const gp::Size client = gp::ClientSize(w);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 300, 300);
    ASSERT_NE(buffer, nullptr);
    Pattern(*buffer);
    gp::BeginPresentation(w, *buffer, client.width, client.height);
    const std::uint32_t between = ShownRgb(w, 50, 150);
    // Two frames, as a frame thread presents them while the UI thread is busy elsewhere, and many
    // small ones after them: every pixel arrives once the UI thread runs, nothing between them.
    std::thread frames([&] {
        const gp::IntRect first[] = {{0, 0, 4, 4}, {200, 200, 210, 205}}, second[] = {{100, 0, 101, 290}};
        gp::PresentFrame(w, *buffer, first, std::size(first));
        gp::PresentFrame(w, *buffer, second, std::size(second));
        for (int i = 0; i < 500; ++i) gp::Present(w, *buffer, (i * 7) % 280, 250 + (i * 13) % 30, 3, 3);
    });
    frames.join();
    Pump();
    EXPECT_EQ(ShownRgb(w, 1, 1), PatternRgb(1, 1));
    EXPECT_EQ(ShownRgb(w, 209, 204), PatternRgb(209, 204));
    EXPECT_EQ(ShownRgb(w, 100, 147), PatternRgb(100, 147));
    EXPECT_EQ(ShownRgb(w, 50, 150), between) << "between the rectangles nothing was shown";
    for (int i = 0; i < 500; i += 37) {
        const int x = (i * 7) % 280, y = 250 + (i * 13) % 30;
        EXPECT_EQ(ShownRgb(w, x + 1, y + 1), PatternRgb(x + 1, y + 1)) << i;
    }
    gp::EndPresentation(w);
    gp::DestroyBackBuffer(buffer);
}

}  // namespace
}  // namespace gw::contract
