// Which served face a style's face name is drawn with, and the font size and cell of a style height.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "Core.h"

namespace gw::web {
namespace {

struct FaceAlias {
    const char* name;    // lower case
    const char* family;  // as the page's @font-face rules name it
};

constexpr FaceAlias kAliases[] = {
    {"arial", "Liberation Sans"},       {"helvetica", "Liberation Sans"},
    {"comic sans ms", "Comic Neue"},    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"}, {"ms sans serif", "DejaVu Sans"},
    {"system", "DejaVu Sans"},          {"", "DejaVu Sans"},
};

constexpr int kDefaultEmPixels = 16;
constexpr int kMaxPixels = 1024;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string CssFontFamily(std::string_view face) {
    std::string name;
    for (char c : face) {
        if (c == '\0') break;
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) name += c;
    }
    // Surrounding blanks are no part of a face name.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    const std::string key = Lower(name);
    for (const FaceAlias& alias : kAliases) {
        if (key == alias.name) {
            name = alias.family;
            break;
        }
    }
    std::string css = "\"" + name + "\"";
    if (name != "DejaVu Sans") css += ", \"DejaVu Sans\"";
    return css + ", sans-serif";
}

CellFont CellFor(std::int32_t height, double referenceAscent, double referenceDescent, double referencePx) {
    CellFont font;
    const double ascent = std::max(referenceAscent, 0.0), descent = std::max(referenceDescent, 0.0);
    double cellPerPx = referencePx > 0 ? (ascent + descent) / referencePx : 0;
    if (!(cellPerPx > 0) || !std::isfinite(cellPerPx)) cellPerPx = 1.0;
    const double ascentShare = ascent + descent > 0 ? ascent / (ascent + descent) : 0.8;
    const auto clampPixels = [](std::int64_t v) {
        return static_cast<int>(std::min<std::int64_t>(v, kMaxPixels));
    };
    if (height > 0) {
        const int cell = clampPixels(height);
        font.px = cell / cellPerPx;
        font.ascent = std::clamp(static_cast<int>(std::lround(cell * ascentShare)), 0, cell);
        font.descent = cell - font.ascent;
    } else {
        const int em = height < 0 ? clampPixels(-std::int64_t{height}) : kDefaultEmPixels;
        font.px = em;
        font.ascent = static_cast<int>(std::lround(em * cellPerPx * ascentShare));
        font.descent = static_cast<int>(std::lround(em * cellPerPx * (1 - ascentShare)));
    }
    return font;
}

Underline UnderlineFor(const CellFont& font) {
    // The browser does not report a face's underline metrics; these proportions are those of the
    // common sans faces (a stroke of about a fourteenth of the em, a tenth of the em under the baseline).
    Underline u;
    u.thickness = std::max(1, static_cast<int>(std::lround(font.px / 14)));
    u.offset = std::max(1, static_cast<int>(std::lround(font.px / 10)));
    const int cell = font.ascent + font.descent;
    // Kept inside the cell, like the desktop renderer's underline: thinned to the cell at most, and
    if (u.thickness > cell) u.thickness = std::max(cell, 1);
    // moved up (above the baseline in tiny cells) rather than below the cell.
    if (font.ascent + u.offset + u.thickness > cell) u.offset = cell - u.thickness - font.ascent;
    return u;
}

}  // namespace gw::web
