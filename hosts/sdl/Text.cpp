// Text measuring and drawing through the shared FreeType renderer, with fontconfig faces.
#include "SdlBackend.h"
#include "platform/TextStyle.h"
#include "platform/text/FromTextStyle.h"
#include "platform/text/Text.h"

namespace gw::platform {

using namespace gw::sdl;

namespace {

text::Renderer* Renderer() {
    Backend& b = State();
    std::lock_guard lock(b.textMutex);
    if (!b.textTried) {
        b.textTried = true;
        b.text = text::Renderer::CreateSystem();
    }
    return b.text.get();
}

}  // namespace

bool MeasureText(BackBuffer&, std::string_view text, const TextStyle& style, Size& extent) {
    extent = Size{};
    text::Renderer* renderer = Renderer();
    if (renderer == nullptr) return false;
    const text::Extent e = renderer->Measure(text::FromTextStyle(style), text);
    extent = Size{e.width, e.height};
    return e.height > 0;  // every loaded font has a cell height, even for an empty text
}

void DrawTextRun(BackBuffer& buffer, std::string_view text, const TextStyle& style, int x, int y,
                 const IntRect& clip) {
    text::Renderer* renderer = Renderer();
    if (renderer == nullptr || buffer.pixels == nullptr) return;
    const text::Target target{buffer.pixels, buffer.width, buffer.height,
                              static_cast<std::size_t>(buffer.stride), true};
    renderer->Draw(text::FromTextStyle(style), text, x, y, target,
                   text::Clip{clip.left, clip.top, clip.right, clip.bottom});
}

}  // namespace gw::platform
