// Text primitives over GDI: a font made from the text style for every call, measured and drawn through
// the back buffer's memory drawing context, so that measuring and drawing use the same system font.
#include <cstring>

#include "Win32Backend.h"
#include "platform/TextStyle.h"

namespace gw::win32 {
namespace {

// A font made from the style and selected into `dc` for the scope; deleted afterwards.
class SelectedFont {
public:
    SelectedFont(HDC dc, const gw::platform::TextStyle& style) : dc_(dc) {
        char face[sizeof style.faceName + 1] = {};
        std::memcpy(face, style.faceName, strnlen(style.faceName, sizeof style.faceName));
        font_ = CreateFontA(style.height, style.width, style.escapement, style.orientation, style.weight,
                            style.italic ? TRUE : FALSE, style.underline ? TRUE : FALSE, FALSE, ANSI_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                            DEFAULT_PITCH | FF_DONTCARE, face);
        if (font_) previous_ = SelectObject(dc_, font_);
    }
    ~SelectedFont() {
        if (!font_) return;
        SelectObject(dc_, previous_);
        DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    explicit operator bool() const { return font_ != nullptr; }

private:
    HDC dc_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

HDC MemoryDcOf(const platform::BackBuffer& buffer) {
    const auto* system = static_cast<const BufferSystem*>(buffer.system);
    return system ? system->memoryDc : nullptr;
}

// GDI takes the length as an int; texts longer than that are measured and drawn up to it.
int LengthOf(std::string_view text) {
    const std::size_t nul = text.find('\0');
    const std::size_t n = nul == std::string_view::npos ? text.size() : nul;
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

}  // namespace
}  // namespace gw::win32

namespace gw::platform {

using namespace gw::win32;

bool MeasureText(BackBuffer& buffer, std::string_view text, const TextStyle& style, Size& extent) {
    const HDC dc = MemoryDcOf(buffer);
    extent = {};
    if (!dc) return false;
    const SelectedFont font(dc, style);
    if (!font) return false;
    SIZE size{};
    if (!GetTextExtentPoint32A(dc, text.data(), LengthOf(text), &size)) return false;
    extent = {size.cx, size.cy};
    return true;
}

void DrawTextRun(BackBuffer& buffer, std::string_view text, const TextStyle& style, int x, int y,
                 const IntRect& clip) {
    const HDC dc = MemoryDcOf(buffer);
    const int length = LengthOf(text);
    if (!dc || length == 0 || clip.left >= clip.right || clip.top >= clip.bottom) return;
    const SelectedFont font(dc, style);
    if (!font) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(style.colour & 0xFFFFFF));
    TextOutA(dc, x, y, text.data(), length);
    RestoreDC(dc, saved);
}

}  // namespace gw::platform
