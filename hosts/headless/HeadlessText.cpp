// Headless text: the shared FreeType renderer with one fixed font file, so metrics are real and stable.
#include <memory>

#include "platform/TextStyle.h"
#include "hosts/headless/State.h"
#include "platform/text/FromTextStyle.h"
#include "platform/text/Text.h"

namespace gw::platform {

namespace {

text::Renderer& Renderer() {
    static std::unique_ptr<text::Renderer> renderer = text::Renderer::CreateFixed();
    return *renderer;
}

}  // namespace

bool MeasureText(BackBuffer&, std::string_view text, const TextStyle& style, Size& extent) {
    const text::Extent e = Renderer().Measure(text::FromTextStyle(style), text);
    extent = {e.width, e.height};
    return e.height > 0;  // every loaded font has a cell height, even for an empty text
}

void DrawTextRun(BackBuffer& buffer, std::string_view text, const TextStyle& style, int x, int y,
                 const IntRect& clip) {
    if (buffer.pixels == nullptr) return;
    const text::Target target{buffer.pixels, buffer.width, buffer.height,
                              static_cast<std::size_t>(buffer.stride), true};
    Renderer().Draw(text::FromTextStyle(style), text, x, y, target,
                    {clip.left, clip.top, clip.right, clip.bottom});
}

}  // namespace gw::platform
