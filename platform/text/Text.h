// Measures and draws one-byte (Windows-1252) strings with FreeType outline fonts onto 24-bit back buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gw::text {

// The font file a headless build uses for every face, so that metrics are the same on every machine.
inline constexpr const char* kFixedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font-relevant fields of a text style record, mirrored without ownership: `face` only has to live
// for the duration of the call it is passed to.
struct FontStyle {
    std::string_view face = "Arial";  // up to the first NUL; "" picks the default sans face
    std::uint32_t colour = 0;         // 0x00BBGGRR
    // Positive: cell height in pixels (ascent + descent, as Measure reports it).
    // Negative: character height, i.e. the em size of the font in pixels. Zero: the default, as -16.
    // Magnitudes above 1024 are drawn as 1024.
    std::int32_t height = 32;
    // Average character width in pixels; 0 keeps the face's own proportions. Other values stretch the
    // glyphs horizontally; negative values count as their magnitude.
    std::int32_t width = 0;
    // Weights of 600 and more draw bold; 0 means normal (400).
    std::int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    // Escapement and orientation of the record are not supported: text is always drawn horizontally.
};

struct Extent {
    int width = 0;   // sum of the advances of all characters, in pixels
    int height = 0;  // the font's cell height in pixels, whatever the characters
    friend bool operator==(const Extent&, const Extent&) = default;
};

// A 24-bit pixel buffer, bytes blue, green, red. Bottom-up: pixel (x, y) is at byte
// (height - 1 - y) * stride + 3 * x; top-down: at y * stride + 3 * x.
struct Target {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    bool bottom_up = true;
};

// Pixel rectangle in target coordinates (y downwards); right and bottom are exclusive.
struct Clip {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where the face files come from.
enum class FontSource {
    Fixed,   // one given file for every face; bold and italic are synthesised
    System,  // fontconfig, after the substitution table below; style files where they exist
};

// Measures and draws text. Faces, sized fonts and rendered glyphs are cached, so repeating a
// measurement or drawing a string again costs only the blending.
//
// Thread safety: every call takes an internal mutex, so one renderer may be shared by the user
// interface thread and the frame thread. (In the engine both already run under the engine lock; the
// mutex makes a renderer safe on its own as well.)
//
// Characters: each byte is one Windows-1252 character (0x80-0x9F by the Windows-1252 table, 0xA0-0xFF
// as Latin-1); the text ends at its first NUL byte. A character the chosen face lacks is taken from the
// default sans face when that has it, else drawn as the face's missing-glyph box.
//
// Failure: a renderer whose fonts cannot be loaded measures every text as 0 x 0 and draws nothing.
class Renderer {
public:
    // Fixed source: `font_file` for every face; if it cannot be opened, the system's default sans face
    // is used instead so that text still appears.
    static std::unique_ptr<Renderer> CreateFixed(std::string font_file = kFixedFontFile);
    // System source: face names through the substitution table, then fontconfig's best match.
    static std::unique_ptr<Renderer> CreateSystem();

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Extent of the whole text in the style. An empty text has width 0 and the cell height.
    Extent Measure(const FontStyle& style, std::string_view text);
    int TextWidth(const FontStyle& style, std::string_view text) { return Measure(style, text).width; }
    int TextHeight(const FontStyle& style, std::string_view text) { return Measure(style, text).height; }

    // Draws the text with the top-left corner of its cell at (x, y): anti-aliased coverage blended in
    // the style colour over what is there (a transparent background), underline included. Writes only
    // pixels inside the target, the clip rectangle and the measured box (x, y, x + width, y + height),
    // so that redrawing that box always erases the text; bytes past a row's pixels are never touched.
    void Draw(const FontStyle& style, std::string_view text, int x, int y, const Target& target,
              const Clip& clip);

    // The font file (path) that the style resolves to; empty when no font could be found.
    std::string FontFile(const FontStyle& style);
    // True when the resolved font for the style is emboldened or slanted by the renderer rather than
    // taken from a bold or italic style file.
    bool SynthesisesBold(const FontStyle& style);
    bool SynthesisesItalic(const FontStyle& style);

    FontSource Source() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The family that a face name is looked up as in the system source: "Arial" -> "Liberation Sans",
// "Times New Roman" -> "Liberation Serif", "Courier New" -> "Liberation Mono", "Comic Sans MS" ->
// "Comic Neue", "MS Sans Serif", "System" and "" -> "sans-serif"; other names stay (fontconfig falls
// back to its default sans face for names it does not know). Case-insensitive. The result is UTF-8.
std::string SubstituteFamily(std::string_view face);

// The Unicode code point of a Windows-1252 byte (the five unassigned bytes map to the same value).
char32_t Cp1252ToUnicode(unsigned char byte);

}  // namespace gw::text
