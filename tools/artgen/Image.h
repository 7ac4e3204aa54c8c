// Drawing surfaces for artgen: a Cairo canvas to paint on and the flat, key-coloured image a clip stores.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gw::artgen {

// A colour as 0x00RRGGBB, the value a 24-bit pixel (bytes blue, green, red) reads as.
using Rgb = std::uint32_t;

constexpr Rgb rgb(int r, int g, int b) {
    return (static_cast<Rgb>(r & 0xFF) << 16) | (static_cast<Rgb>(g & 0xFF) << 8) |
           static_cast<Rgb>(b & 0xFF);
}
constexpr int red(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int green(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blue(Rgb c) { return static_cast<int>(c & 0xFF); }

// A finished sprite frame: every pixel is either an opaque colour or the key colour (not drawn).
struct Image {
    int width = 0;
    int height = 0;
    Rgb key = 0;
    std::vector<Rgb> pixels;  // row-major, top row first

    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool opaque(int x, int y) const { return at(x, y) != key; }
};

// The colour a sprite pixel will sit on once the game draws it; fringe pixels are blended onto it.
using Underlay = std::function<Rgb(int x, int y)>;
Underlay plain(Rgb colour);

// An anti-aliased ARGB canvas; everything starts fully transparent.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Coverage 0..255 and straight colour of one pixel.
    int alpha(int x, int y) const;
    Rgb colour(int x, int y) const;

    // Opaque where anything was painted, blending partial coverage onto the underlay; the key colour
    // where (almost) nothing was painted. No painted pixel ever comes out equal to the key.
    Image flatten(const Underlay& under, Rgb key) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Small painting helpers shared by every drawing unit.
void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path (kept for a stroke after) with a gradient from `top` at y0 to `bottom` at y1.
void fillVertical(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1);
Rgb mix(Rgb a, Rgb b, double t);  // t = 0 gives a, t = 1 gives b
Rgb lighter(Rgb c, double t);
Rgb darker(Rgb c, double t);

// Lettering: text centred on (cx, cy) in the given face, bold or regular, size in pixels.
struct Font {
    const char* face;
    bool bold;
    double size;
};
void centredText(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy);
// The same, as a path left on the context for the caller to fill or stroke.
void centredTextPath(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy);
double textWidth(cairo_t* cr, const Font& font, const std::string& text);

// Writes an image as PNG with the key colour fully transparent (used for looking at the art).
bool writePng(const Image& image, const std::string& path);

}  // namespace gw::artgen
