// FreeType rendering and caching behind the text renderer; font files come from one fixed file or fontconfig.
#include "Text.h"

#include "FontFinder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Cp1252.h"

namespace gw::text {
namespace {

constexpr int kDefaultEmPixels = 16;    // a zero height, as a character height of 16
constexpr int kMaxPixels = 1024;        // larger heights and widths are drawn at this size
constexpr std::size_t kMaxFonts = 256;  // sized fonts kept before the cache starts afresh
constexpr int kBoldWeight = 600;

std::string_view UpToNul(std::string_view s) {
    const auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

int ClampPixels(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 1, kMaxPixels)); }

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

// A rendered glyph: coverage rows (one byte a pixel, top row first) placed relative to the pen on the
// baseline, and the advance that measuring uses.
struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

// An open face file; the face's active size belongs to whichever sized font last loaded a glyph.
struct FaceFile {
    FT_Face face = nullptr;
    FaceFile() = default;
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;
    ~FaceFile() {
        if (face) FT_Done_Face(face);
    }
};

// What a style resolves to: the face file, the sizes, the synthesis and every glyph drawn so far.
struct Font {
    FaceFile* primary = nullptr;
    FaceFile* fallback = nullptr;  // characters the primary lacks; may be null
    FT_Size primary_size = nullptr;
    FT_Size fallback_size = nullptr;
    std::string file;
    double x_ppem = 0;  // em size in pixels, horizontally and vertically
    double y_ppem = 0;
    int ascent = 0;  // cell above the baseline
    int descent = 0;
    int underline_offset = 0;  // rows below the baseline to the underline's top row
    int underline_thickness = 1;
    int bold_extra = 0;       // pixels that synthetic bold adds to each glyph
    bool synth_bold = false;  // of the primary face
    bool synth_italic = false;
    bool fallback_synth_bold = false;
    bool fallback_synth_italic = false;
    std::array<bool, 256> loaded{};
    std::array<Glyph, 256> glyphs{};

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() {
        if (primary_size) FT_Done_Size(primary_size);
        if (fallback_size) FT_Done_Size(fallback_size);
    }
};

struct CellMetrics {
    int win_ascent = 0;
    int win_descent = 0;
    int avg_width = 0;
};

// Cell metrics in font units: the OS/2 table's Windows ascent and descent (what the cell height of
// a system font is made of), else the horizontal header's.
CellMetrics MetricsOf(FT_Face face) {
    CellMetrics m;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        m.win_ascent = os2->usWinAscent;
        m.win_descent = os2->usWinDescent;
        m.avg_width = os2->xAvgCharWidth;
    }
    if (m.win_ascent + m.win_descent <= 0) {
        m.win_ascent = std::max<int>(face->ascender, 1);
        m.win_descent = std::max<int>(-face->descender, 0);
    }
    if (m.avg_width <= 0) m.avg_width = face->units_per_EM / 2;
    return m;
}

bool IsUsable(FT_Face face) { return face && FT_IS_SCALABLE(face) && face->units_per_EM > 0; }

// Blends coverage `a` of colour channel `c` over `d`, rounded to nearest: a = 0 keeps `d` and a = 255
// gives exactly `c`. (t + (t >> 8)) >> 8 divides by 255 exactly for these sums, without a division.
inline std::uint8_t Blend(std::uint8_t d, std::uint8_t c, unsigned a) {
    const unsigned t = d * (255u - a) + c * a + 128u;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) { return platform::Cp1252ToCodePoint(byte); }

struct Renderer::Impl {
    FontSource source;
    std::string fixed_file;
    std::mutex mutex;
    FT_Library library = nullptr;
    FontFinder finder;
    std::unordered_map<std::string, std::unique_ptr<FaceFile>> faces;  // by path and index
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts;      // by style key
    std::string key;                   // reused so that a cached lookup allocates nothing
    std::array<bool, 4> sans_known{};  // by bold * 2 + italic
    std::array<FontMatch, 4> sans_match;

    Impl(FontSource s, std::string file) : source(s), fixed_file(std::move(file)) {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Impl() {
        fonts.clear();  // sizes belong to faces: drop them first
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }

    FaceFile* OpenFace(const std::string& path, int index) {
        if (!library || path.empty()) return nullptr;
        std::string face_key = path + '\n' + std::to_string(index);
        if (auto it = faces.find(face_key); it != faces.end()) return it->second.get();
        auto entry = std::make_unique<FaceFile>();
        if (FT_New_Face(library, path.c_str(), index, &entry->face) != 0) entry->face = nullptr;
        if (!IsUsable(entry->face)) {
            faces.emplace(std::move(face_key), nullptr);  // remember the failure too
            return nullptr;
        }
        return faces.emplace(std::move(face_key), std::move(entry)).first->second.get();
    }

    const FontMatch& DefaultSans(bool bold, bool italic) {
        const int i = bold * 2 + italic;
        if (!sans_known[i]) {
            sans_known[i] = true;
            sans_match[i] = finder.Match("sans-serif", bold, italic);
        }
        return sans_match[i];
    }

    // The face file for a style, with whether it is already bold and italic.
    std::pair<FaceFile*, FontMatch> FindFace(std::string_view face_name, bool bold, bool italic) {
        if (source == FontSource::Fixed) {
            if (FaceFile* f = OpenFace(fixed_file, 0)) return {f, FontMatch{fixed_file, 0, false, false}};
        } else {
            FontMatch m = finder.Match(SubstituteFamily(face_name), bold, italic);
            if (FaceFile* f = OpenFace(m.file, m.index)) return {f, m};
        }
        // The wanted file is missing or unreadable: the default sans face, then the fixed file.
        const FontMatch& m = DefaultSans(bold, italic);
        if (FaceFile* f = OpenFace(m.file, m.index)) return {f, m};
        if (FaceFile* f = OpenFace(kFixedFontFile, 0)) return {f, FontMatch{kFixedFontFile, 0, false, false}};
        return {nullptr, {}};
    }

    static FT_Size NewSize(FaceFile* face, double x_ppem, double y_ppem) {
        FT_Size size = nullptr;
        if (FT_New_Size(face->face, &size) != 0) return nullptr;
        FT_Activate_Size(size);
        const auto to26_6 = [](double px) { return static_cast<FT_F26Dot6>(std::lround(px * 64.0)); };
        if (FT_Set_Char_Size(face->face, to26_6(x_ppem), to26_6(y_ppem), 72, 72) != 0) {
            FT_Done_Size(size);
            return nullptr;
        }
        return size;
    }

    Font* Resolve(const FontStyle& style) {
        const std::string_view face_name = UpToNul(style.face);
        const bool bold = style.weight >= kBoldWeight;
        const bool italic = style.italic;
        key.assign(face_name);
        key += '\n';
        key += static_cast<char>('0' + bold * 2 + italic);
        key += std::to_string(style.height);
        key += ',';
        key += std::to_string(style.width);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
        if (fonts.size() >= kMaxFonts) fonts.clear();

        auto [face, match] = FindFace(face_name, bold, italic);
        if (!face) {
            fonts.emplace(key, nullptr);
            return nullptr;
        }
        auto font = std::make_unique<Font>();
        font->primary = face;
        font->file = match.file;
        font->synth_bold = bold && !match.bold;
        font->synth_italic = italic && !match.italic;

        const CellMetrics m = MetricsOf(face->face);
        const double upem = face->face->units_per_EM;
        const int cell_units = m.win_ascent + m.win_descent;
        if (style.height > 0) {
            const int cell = ClampPixels(style.height);
            font->y_ppem = cell * upem / cell_units;
            font->ascent = std::clamp(RoundToInt(cell * double(m.win_ascent) / cell_units), 0, cell);
            font->descent = cell - font->ascent;
        } else {
            font->y_ppem = style.height < 0 ? ClampPixels(-std::int64_t{style.height}) : kDefaultEmPixels;
            font->ascent = RoundToInt(m.win_ascent * font->y_ppem / upem);
            font->descent = RoundToInt(m.win_descent * font->y_ppem / upem);
        }
        font->x_ppem = font->y_ppem;
        if (style.width != 0) {
            const double natural = m.avg_width * font->y_ppem / upem;
            const double wanted = ClampPixels(std::abs(std::int64_t{style.width}));
            font->x_ppem = std::clamp(font->y_ppem * wanted / natural, 1.0, double(kMaxPixels));
        }
        if (bold) font->bold_extra = std::max(1, RoundToInt(font->y_ppem / 24.0));

        const double y_scale = font->y_ppem / upem;
        font->underline_thickness = std::max(1, RoundToInt(face->face->underline_thickness * y_scale));
        const int centre = RoundToInt(-face->face->underline_position * y_scale);
        font->underline_offset = std::max(1, centre - font->underline_thickness / 2);

        font->primary_size = NewSize(face, font->x_ppem, font->y_ppem);
        if (!font->primary_size) {
            fonts.emplace(key, nullptr);
            return nullptr;
        }
        if (source == FontSource::System) {
            const FontMatch& sans = DefaultSans(bold, italic);
            FaceFile* fb = OpenFace(sans.file, sans.index);
            if (fb && fb != face) {
                const double fb_upem = fb->face->units_per_EM;
                const CellMetrics fm = MetricsOf(fb->face);
                // The fallback's em is scaled so that its cell matches the primary's.
                const double fb_cell = double(fm.win_ascent + fm.win_descent) / fb_upem;
                const double fit = (double(cell_units) / upem) / fb_cell;
                font->fallback_size = NewSize(fb, font->x_ppem * fit, font->y_ppem * fit);
                if (font->fallback_size) font->fallback = fb;
                font->fallback_synth_bold = bold && !sans.bold;
                font->fallback_synth_italic = italic && !sans.italic;
            }
        }
        return fonts.emplace(key, std::move(font)).first->second.get();
    }

    // Loads, transforms and renders the glyph of one byte into the font's table.
    const Glyph& GlyphOf(Font& font, unsigned char byte) {
        Glyph& g = font.glyphs[byte];
        if (font.loaded[byte]) return g;
        font.loaded[byte] = true;

        const char32_t cp = Cp1252ToUnicode(byte);
        FaceFile* face = font.primary;
        FT_Size size = font.primary_size;
        bool embolden = font.synth_bold, slant = font.synth_italic;
        FT_UInt index = FT_Get_Char_Index(face->face, cp);
        if (index == 0 && font.fallback) {
            if (FT_UInt fb = FT_Get_Char_Index(font.fallback->face, cp); fb != 0) {
                face = font.fallback;
                size = font.fallback_size;
                index = fb;
                embolden = font.fallback_synth_bold;
                slant = font.fallback_synth_italic;
            }
        }
        FT_Activate_Size(size);
        FT_Face f = face->face;
        if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return g;

        // Advances come from the unhinted design width, so they do not depend on hinting.
        const int extra = embolden ? font.bold_extra : 0;
        g.advance = std::max(0, static_cast<int>((f->glyph->linearHoriAdvance + 0x8000) >> 16)) + extra;
        if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return g;

        FT_Outline* outline = &f->glyph->outline;
        if (embolden) {
            const FT_Pos strength = FT_Pos{extra} * 64;
            FT_Outline_EmboldenXY(outline, strength, 0);
            FT_Outline_Translate(outline, strength / 2, 0);
        }
        if (slant) {
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees to the right
            FT_Outline_Transform(outline, &shear);
        }
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;

        const FT_Bitmap& bm = f->glyph->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
        g.left = f->glyph->bitmap_left;
        g.top = f->glyph->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.coverage.resize(std::size_t(g.width) * std::size_t(g.rows));
        for (int r = 0; r < g.rows; ++r) {
            const unsigned char* src = bm.pitch >= 0 ? bm.buffer + std::ptrdiff_t(r) * bm.pitch
                                                     : bm.buffer + std::ptrdiff_t(g.rows - 1 - r) * -bm.pitch;
            std::memcpy(&g.coverage[std::size_t(r) * std::size_t(g.width)], src, std::size_t(g.width));
        }
        return g;
    }

    Extent Measure(const FontStyle& style, std::string_view text) {
        if (!library) return {};
        Font* font = Resolve(style);
        if (!font) return {};
        std::int64_t width = 0;
        for (unsigned char c : UpToNul(text)) width += GlyphOf(*font, c).advance;
        return {static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max())),
                font->ascent + font->descent};
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateFixed(std::string font_file) {
    auto impl = std::make_unique<Impl>(FontSource::Fixed, std::move(font_file));
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::CreateSystem() {
    auto impl = std::make_unique<Impl>(FontSource::System, std::string{});
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

FontSource Renderer::Source() const { return impl_->source; }

Extent Renderer::Measure(const FontStyle& style, std::string_view text) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Measure(style, text);
}

std::string Renderer::FontFile(const FontStyle& style) {
    std::lock_guard lock(impl_->mutex);
    const Font* font = impl_->library ? impl_->Resolve(style) : nullptr;
    return font ? font->file : std::string{};
}

bool Renderer::SynthesisesBold(const FontStyle& style) {
    std::lock_guard lock(impl_->mutex);
    const Font* font = impl_->library ? impl_->Resolve(style) : nullptr;
    return font && font->synth_bold;
}

bool Renderer::SynthesisesItalic(const FontStyle& style) {
    std::lock_guard lock(impl_->mutex);
    const Font* font = impl_->library ? impl_->Resolve(style) : nullptr;
    return font && font->synth_italic;
}

void Renderer::Draw(const FontStyle& style, std::string_view text, int x, int y, const Target& target,
                    const Clip& clip) {
    text = UpToNul(text);
    if (text.empty() || !target.pixels || target.width <= 0 || target.height <= 0 ||
        target.stride < std::size_t(target.width) * 3)
        return;
    std::lock_guard lock(impl_->mutex);
    if (!impl_->library) return;
    Font* font = impl_->Resolve(style);
    if (!font) return;

    // Ink stays inside the measured box as well as the clip: the scene clears and redraws exactly that
    // box, so hinting overshoot, italic overhang or a negative side bearing outside it would leave
    // stale pixels behind. Everything is in 64-bit so that far-off positions cannot overflow.
    std::int64_t width = 0;
    for (unsigned char c : text) width += impl_->GlyphOf(*font, c).advance;
    const std::int64_t cl = std::max<std::int64_t>({clip.left, 0, x});
    const std::int64_t ct = std::max<std::int64_t>({clip.top, 0, y});
    const std::int64_t cr = std::min<std::int64_t>({clip.right, target.width, std::int64_t{x} + width});
    const std::int64_t cb =
        std::min<std::int64_t>({clip.bottom, target.height, std::int64_t{y} + font->ascent + font->descent});
    if (cl >= cr || ct >= cb) return;

    const std::uint8_t blue = (style.colour >> 16) & 0xFF, green = (style.colour >> 8) & 0xFF,
                       red = style.colour & 0xFF;
    const auto row_of = [&](std::int64_t py) {
        const std::int64_t mem_row = target.bottom_up ? target.height - 1 - py : py;
        return target.pixels + std::size_t(mem_row) * target.stride;
    };
    // Most coverage bytes are 0 (around the strokes) or 255 (inside them): both skip the blending.
    const auto put = [&](std::uint8_t* p, unsigned a) {
        if (a == 0) return;
        if (a == 255) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            return;
        }
        p[0] = Blend(p[0], blue, a);
        p[1] = Blend(p[1], green, a);
        p[2] = Blend(p[2], red, a);
    };

    const std::int64_t baseline = std::int64_t{y} + font->ascent;
    std::int64_t pen = x;
    for (unsigned char c : text) {
        const Glyph& g = impl_->GlyphOf(*font, c);
        const std::int64_t gx = pen + g.left, gy = baseline - g.top;
        const std::int64_t x0 = std::max(gx, cl), x1 = std::min(gx + g.width, cr);
        const std::int64_t y0 = std::max(gy, ct), y1 = std::min(gy + g.rows, cb);
        pen += g.advance;
        if (x0 >= x1 || y0 >= y1) continue;
        for (std::int64_t py = y0; py < y1; ++py) {
            const std::uint8_t* cov =
                g.coverage.data() + std::size_t(py - gy) * std::size_t(g.width) + std::size_t(x0 - gx);
            std::uint8_t* p = row_of(py) + 3 * x0;
            for (std::int64_t px = x0; px < x1; ++px, p += 3) put(p, *cov++);
        }
    }

    if (style.underline) {
        // Below the baseline, moved up if need be so that it stays inside the cell.
        const std::int64_t cell_bottom = std::int64_t{y} + font->ascent + font->descent;
        const std::int64_t top =
            std::min(baseline + font->underline_offset, cell_bottom - font->underline_thickness);
        const std::int64_t y0 = std::max(top, ct), y1 = std::min(top + font->underline_thickness, cb);
        for (std::int64_t py = y0; py < y1; ++py) {
            std::uint8_t* row = row_of(py);
            for (std::int64_t px = cl; px < cr; ++px) put(row + 3 * px, 255);
        }
    }
}

}  // namespace gw::text
