// Headless text: the shared FreeType renderer with one fixed font file, so metrics are real and stable.
#include <cstring>
#include <memory>

#include "engine/Otextstyle.h"
#include "engine/platform/headless/State.h"
#include "engine/platform/text/Text.h"

namespace gw::platform {

namespace {

text::Renderer& Renderer() {
    // Built on the first call and kept until the program ends; measuring and drawing both come
    // through here, so extents and drawn glyphs rest on the same font.
    static std::unique_ptr<text::Renderer> renderer = text::Renderer::CreateFixed();
    return *renderer;
}

text::FontStyle FontOf(const OTextStyle& style) {
    text::FontStyle font;
    // The length stops at the size of the field, so a name that fills it without a terminating
    // zero is not read past its end.
    font.face = std::string_view(style.faceName, strnlen(style.faceName, sizeof style.faceName));
    font.colour = style.colour;
    font.height = style.height;
    font.width = style.width;
    font.weight = style.weight;
    font.italic = style.italic != 0;
    font.underline = style.underline != 0;
    return font;
}

}  // namespace

bool MeasureText(BackBuffer&, std::string_view text, const OTextStyle& style, Size& extent) {
    const text::Extent e = Renderer().Measure(FontOf(style), text);
    extent = {e.width, e.height};
    return true;
}

void DrawTextRun(BackBuffer& buffer, std::string_view text, const OTextStyle& style, int x, int y,
                 const IntRect& clip) {
    text::Target target;
    target.pixels = buffer.pixels;
    target.width = buffer.width;
    target.height = buffer.height;
    target.stride = static_cast<std::size_t>(buffer.stride);
    // Back buffer rows are stored bottom-up: with height 100, y = 0 lies in stored row 99. Without
    // this flag the text would land in the wrong rows.
    target.bottom_up = true;
    Renderer().Draw(FontOf(style), text, x, y, target, {clip.left, clip.top, clip.right, clip.bottom});
}

}  // namespace gw::platform
