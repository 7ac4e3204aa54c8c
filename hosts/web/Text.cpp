// Text measured and drawn by the browser: canvas fillText coverage blended into the 24-bit back buffer.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Js.h"
#include "WebBackend.h"
#include "platform/TextStyle.h"
#include "platform/Cp1252.h"

namespace gw::platform {
namespace {

constexpr double kReferencePx = 100;  // the size the page measures a face's ascent and descent at

// A style as the page draws it: family list, size, weight, slant and cell.
struct PageFont {
    std::string family;
    bool bold = false;
    bool italic = false;
    web::CellFont cell;
};

PageFont FontOf(const TextStyle& style) {
    PageFont font;
    font.family =
        web::CssFontFamily(std::string_view(style.faceName, strnlen(style.faceName, sizeof style.faceName)));
    font.bold = style.weight >= 600;
    font.italic = style.italic != 0;
    // Ascent and descent per face, weight and slant; the page caches its measurement too, this saves
    // the call.
    static std::map<std::string, std::pair<double, double>> metrics;
    const std::string key = font.family + (font.bold ? "|b" : "|") + (font.italic ? "i" : "");
    auto it = metrics.find(key);
    if (it == metrics.end()) {
        double m[2] = {0, 0};
        gw_js_font_metrics(font.family.c_str(), font.bold, font.italic, m);
        it = metrics.emplace(key, std::make_pair(m[0], m[1])).first;
    }
    font.cell = web::CellFor(style.height, it->second.first, it->second.second, kReferencePx);
    return font;
}

// The text up to its first NUL as UTF-8, each byte a Windows-1252 character.
std::string Utf8Of(std::string_view text) { return platform::Cp1252ToUtf8(text.substr(0, text.find('\0'))); }

int WidthOf(const PageFont& font, const std::string& utf8) {
    if (utf8.empty()) return 0;
    const double w =
        gw_js_text_width(font.family.c_str(), font.cell.px, font.bold, font.italic, utf8.c_str());
    return w > 0 ? static_cast<int>(std::min(w + 0.5, 1e9)) : 0;
}

}  // namespace

bool MeasureText(BackBuffer&, std::string_view text, const TextStyle& style, Size& extent) {
    const PageFont font = FontOf(style);
    extent = Size{WidthOf(font, Utf8Of(text)), font.cell.ascent + font.cell.descent};
    return extent.height > 0;
}

void DrawTextRun(BackBuffer& buffer, std::string_view text, const TextStyle& style, int x, int y,
                 const IntRect& clip) {
    if (buffer.pixels == nullptr) return;
    const std::string utf8 = Utf8Of(text);
    if (utf8.empty()) return;
    const PageFont font = FontOf(style);
    const int width = WidthOf(font, utf8);
    const int height = font.cell.ascent + font.cell.descent;
    // Ink stays inside the measured box as well as the clip: the scene clears and redraws exactly that
    // box. Only the visible part of the box is read back from the page.
    IntRect part{std::max(clip.left, x), std::max(clip.top, y), std::min<int>(clip.right, x + width),
                 std::min<int>(clip.bottom, y + height)};
    if (!web::ClipToBuffer(buffer, buffer.width, buffer.height, part)) return;
    const int sw = part.right - part.left, sh = part.bottom - part.top;
    std::vector<std::uint8_t>& coverage = web::State().coverage;
    coverage.assign(std::size_t(sw) * std::size_t(sh), 0);
    gw_js_text_coverage(font.family.c_str(), font.cell.px, font.bold, font.italic, utf8.c_str(), width,
                        height, font.cell.ascent, part.left - x, part.top - y, sw, sh, coverage.data());
    if (style.underline) {
        const web::Underline u = web::UnderlineFor(font.cell);
        for (int row = font.cell.ascent + u.offset; row < font.cell.ascent + u.offset + u.thickness; ++row) {
            const int r = row - (part.top - y);
            if (r >= 0 && r < sh)
                std::memset(&coverage[std::size_t(r) * std::size_t(sw)], 255, std::size_t(sw));
        }
    }
    web::BlendCoverage(buffer, coverage.data(), sw, sh, part.left, part.top, style.colour, part);
}

}  // namespace gw::platform
