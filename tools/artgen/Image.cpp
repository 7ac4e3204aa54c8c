// Cairo canvas, flattening onto the colour a sprite sits on, and the lettering and PNG helpers.
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gw::artgen {

namespace {

// Below this coverage a pixel is left out (key colour) rather than drawn as a faint tint of its underlay.
constexpr int kMinCoverage = 20;

// Reads one pixel as a native 32-bit word: alpha in the top byte, then red, green and blue, each
// already multiplied by alpha. Nothing checks the bounds, so x and y must lie inside the surface,
// and the caller must flush it first.
std::uint32_t rawPixel(cairo_surface_t* s, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // The stride counts bytes, not pixels, and may include padding, so the row offset is added to
    // a byte pointer before the cast.
    return *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x);
}

int clampByte(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

}  // namespace

// The lambda holds its own copy of the colour, so the underlay stays valid after this call
// returns.
Underlay plain(Rgb colour) {
    return [colour](int, int) { return colour; };
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports a failed creation through the surface's status, not through a null pointer.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo surface");
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey anti-aliasing only: coloured sub-pixel fringes would not survive the key-colour flattening.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(cr_, options);
    // The context keeps its own copy of the options.
    cairo_font_options_destroy(options);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

int Canvas::alpha(int x, int y) const {
    cairo_surface_flush(surface_);
    return static_cast<int>(rawPixel(surface_, x, y) >> 24);
}

// Divides the stored channels by coverage to undo the premultiplication: a half-covered pure red
// is stored as 128 with alpha 128, and 128 × 255 / 128 gives 255 again. Zero coverage returns
// black early, which avoids dividing by zero.
Rgb Canvas::colour(int x, int y) const {
    cairo_surface_flush(surface_);
    const std::uint32_t p = rawPixel(surface_, x, y);
    const int a = static_cast<int>(p >> 24);
    if (a == 0) return 0;
    auto unpremultiply = [a](std::uint32_t v) { return clampByte(v * 255.0 / a); };
    return rgb(unpremultiply((p >> 16) & 0xFF), unpremultiply((p >> 8) & 0xFF), unpremultiply(p & 0xFF));
}

Image Canvas::flatten(const Underlay& under, Rgb key) const {
    cairo_surface_flush(surface_);
    Image image;
    image.width = width_;
    image.height = height_;
    image.key = key;
    image.pixels.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = rawPixel(surface_, x, y);
            const int a = static_cast<int>(p >> 24);
            Rgb out = key;
            if (a >= kMinCoverage) {
                // Cairo stores premultiplied colour, so "over" is colour + (1 - coverage) × underlay.
                const Rgb u = under(x, y);
                // White at alpha 128 over the background's red of 192: 128 + 127/255 × 192 rounds
                // to 224.
                const double rest = (255 - a) / 255.0;
                out = rgb(clampByte(((p >> 16) & 0xFF) + rest * red(u)),
                          clampByte(((p >> 8) & 0xFF) + rest * green(u)),
                          clampByte((p & 0xFF) + rest * blue(u)));
                if (out == key) out ^= 0x000100;  // one step of green: invisible, but no longer transparent
            }
            image.pixels[static_cast<std::size_t>(y) * width_ + x] = out;
        }
    }
    return image;
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0, alpha);
}

// The gradient keeps its end colours beyond y0 and y1, so a short span such as 1 to 10 on a taller
// field shades just the top. It also stays the context's source, so a caller must set a colour
// before stroking the kept path.
void fillVertical(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, red(top) / 255.0, green(top) / 255.0, blue(top) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, red(bottom) / 255.0, green(bottom) / 255.0, blue(bottom) / 255.0);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Adds to the current path without clearing it. The radius is capped at half the shorter side, so
// 20 × 6 with radius 4 uses 3. Cairo joins each arc to the one before with a straight line, which
// draws the sides.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Each channel is blended on its own and clamped: lightening 116 by 0.18 gives 116 + 139 × 0.18,
// rounded to 141.
Rgb mix(Rgb a, Rgb b, double t) {
    auto channel = [t](int ca, int cb) { return clampByte(ca + (cb - ca) * t); };
    return rgb(channel(red(a), red(b)), channel(green(a), green(b)), channel(blue(a), blue(b)));
}

Rgb lighter(Rgb c, double t) { return mix(c, rgb(255, 255, 255), t); }
Rgb darker(Rgb c, double t) { return mix(c, rgb(0, 0, 0), t); }

namespace {

void selectFont(cairo_t* cr, const Font& font) {
    cairo_select_font_face(cr, font.face, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

}  // namespace

// Returns the advance, which counts side bearings and spaces, and leaves the font selected on the
// context.
double textWidth(cairo_t* cr, const Font& font, const std::string& text) {
    selectFont(cr, font);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

// The bearings lead from the text origin to the ink box's top left corner. With x_bearing 2, width
// 20 and cx 50 the origin lands at 38, so the ink spans 40 to 60.
void centredTextPath(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy) {
    selectFont(cr, font);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centre the ink box, not the advance, so that letters with wide side bearings still look centred.
    cairo_move_to(cr, cx - ext.x_bearing - ext.width / 2, cy - ext.y_bearing - ext.height / 2);
    cairo_text_path(cr, text.c_str());
}

// Fills with whatever source is current, so the colour must be set beforehand; the fill then
// clears the path.
void centredText(cairo_t* cr, const Font& font, const std::string& text, double cx, double cy) {
    centredTextPath(cr, font, text, cx, cy);
    cairo_fill(cr);
}

bool writePng(const Image& image, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x)
            row[x] = image.opaque(x, y) ? (0xFF000000u | image.at(x, y)) : 0u;
    }
    // The pixels were written behind Cairo's back, so it must be told before it reads them for the
    // PNG.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace gw::artgen
