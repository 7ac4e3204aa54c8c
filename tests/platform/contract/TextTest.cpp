// The contract's text: measured in the style's cell, drawn in the style's colour inside the clip only.
#include <cstring>

#include "Contract.h"
#include "platform/TextStyle.h"

namespace gw::contract {
namespace {

TEST_F(Contract, TextIsMeasuredInItsCellAndDrawnInsideTheClipOnly) {
    GW_CONTRACT_REQUIRES(Text);
    const gp::WindowHandle w = Make(300, 200, 7);
    ASSERT_NE(w, nullptr);
    gp::BackBuffer* buffer = gp::CreateBackBuffer(w, 400, 100);
    ASSERT_NE(buffer, nullptr);
    gw::platform::TextStyle style;  // Arial, a 32-pixel cell, black
    gp::Size whole, part, empty;
    ASSERT_TRUE(gp::MeasureText(*buffer, "Gatewarden", style, whole));
    ASSERT_TRUE(gp::MeasureText(*buffer, "Gate", style, part));
    ASSERT_TRUE(gp::MeasureText(*buffer, "", style, empty));
    EXPECT_GT(part.width, 20);
    EXPECT_LT(part.width, whole.width);
    EXPECT_EQ(whole.height, 32);
    EXPECT_EQ(part.height, whole.height);
    EXPECT_EQ(empty.width, 0);

    // Black on white, clipped to the left half of the text and the top half of its cell.
    std::memset(buffer->pixels, 0xFF, static_cast<std::size_t>(buffer->stride) * buffer->height);
    const int x = 10, y = 10, half = x + whole.width / 2;
    const gp::IntRect clip{x, y, half, y + 16};
    gp::DrawTextRun(*buffer, "Gatewarden", style, x, y, clip);
    gp::FlushDrawing(*buffer);
    int inked = 0, outside = 0;
    for (int row = 0; row < buffer->height; ++row)
        for (int col = 0; col < buffer->width; ++col) {
            const bool dark = BufferRgb(*buffer, col, row) != 0xFFFFFFu;
            const bool in = col >= clip.left && col < clip.right && row >= clip.top && row < clip.bottom;
            (in ? inked : outside) += dark ? 1 : 0;
        }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(outside, 0);

    // In the style's colour (0x00BBGGRR): the darkest ink of red text is red.
    style.colour = 0x0000FF;
    std::memset(buffer->pixels, 0xFF, static_cast<std::size_t>(buffer->stride) * buffer->height);
    gp::DrawTextRun(*buffer, "W", style, 0, 0, gp::IntRect{0, 0, 400, 100});
    gp::FlushDrawing(*buffer);
    int red = 0;
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 40; ++col) red += BufferRgb(*buffer, col, row) == 0xFF0000u;
    EXPECT_GT(red, 5);
    gp::DestroyBackBuffer(buffer);
}

}  // namespace
}  // namespace gw::contract
