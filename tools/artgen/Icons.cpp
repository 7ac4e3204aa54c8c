// The window and desktop icons at 16 to 256 pixels: a wall with an open door between two atoms, on a rounded
// tile.
#include "Art.h"
#include "Bytes.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace gw::artgen {

namespace {

// Paints the icon on a canvas of size × size; drawn on a 32-unit grid and scaled. A maskable icon
// (for systems that cut their own shape out of it) fills the whole square with the tile's colour and
// keeps the drawing inside the central 80 % circle that every such shape leaves whole.
std::unique_ptr<Canvas> paintIcon(int size, bool maskable = false) {
    auto canvas = std::make_unique<Canvas>(size, size);
    cairo_t* cr = canvas->cr();
    if (maskable) {
        cairo_rectangle(cr, 0, 0, size, size);
        fillVertical(cr, lighter(kBackground, 0.35), darker(kBackground, 0.08), 0, size);
        cairo_new_path(cr);
        cairo_translate(cr, size * 0.15, size * 0.15);
        size = static_cast<int>(size * 0.7);
    }
    const double s = size / 32.0;
    cairo_scale(cr, s, s);
    roundedRect(cr, 1, 1, 30, 30, 7);
    fillVertical(cr, lighter(kBackground, 0.35), darker(kBackground, 0.08), 1, 31);
    setColour(cr, palette::kFrame);
    cairo_set_line_width(cr, size <= 16 ? 2.0 : 1.5);
    cairo_stroke(cr);

    // The wall, cut by a door with brass jambs.
    setColour(cr, palette::kFrame);
    cairo_rectangle(cr, 13.5, 2.5, 5, 8.5);
    cairo_rectangle(cr, 13.5, 21, 5, 8.5);
    cairo_fill(cr);
    setColour(cr, darker(palette::kBrass, 0.1));
    cairo_rectangle(cr, 11.5, 9.5, 9, 3);
    cairo_rectangle(cr, 11.5, 19.5, 9, 3);
    cairo_fill(cr);

    const bool tiny = size < 32;
    paintAtom(cr, 7.5, 16, 5.8, 1, !tiny);
    paintAtom(cr, 24.5, 16, 5.8, 3, !tiny);
    return canvas;
}

// Bottom-up rows of blue, green, red, alpha bytes (straight alpha).
void putPixelsBgra(std::vector<unsigned char>& out, const Canvas& canvas) {
    for (int y = canvas.height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb c = canvas.colour(x, y);
            out.push_back(static_cast<unsigned char>(blue(c)));
            out.push_back(static_cast<unsigned char>(green(c)));
            out.push_back(static_cast<unsigned char>(red(c)));
            out.push_back(static_cast<unsigned char>(canvas.alpha(x, y)));
        }
    }
}

}  // namespace

std::vector<unsigned char> makeIconBmp(int size) {
    const auto canvas = paintIcon(size);
    constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 108;  // a version-4 header carries the alpha mask
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(size * size * 4);
    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, kFileHeader + kInfoHeader + pixelBytes);
    put32(out, 0);
    put32(out, kFileHeader + kInfoHeader);
    put32(out, kInfoHeader);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size));  // positive: bottom row first
    put16(out, 1);
    put16(out, 32);
    put32(out, 3);  // bit fields
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x00FF0000);             // red
    put32(out, 0x0000FF00);             // green
    put32(out, 0x000000FF);             // blue
    put32(out, 0xFF000000);             // alpha
    put32(out, 0x73524742);             // colour space "sRGB"
    out.insert(out.end(), 36 + 12, 0);  // end points and gamma, unused with sRGB
    putPixelsBgra(out, *canvas);
    return out;
}

std::vector<unsigned char> makeIconIco() {
    const int sizes[] = {16, 32};
    std::vector<std::vector<unsigned char>> images;
    for (int size : sizes) {
        const auto canvas = paintIcon(size);
        std::vector<unsigned char> dib;
        const int maskStride = ((size + 31) / 32) * 4;
        put32(dib, 40);
        put32(dib, static_cast<std::uint32_t>(size));
        put32(dib, static_cast<std::uint32_t>(size * 2));  // colour rows and mask rows together
        put16(dib, 1);
        put16(dib, 32);
        put32(dib, 0);
        put32(dib, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
        put32(dib, 0);
        put32(dib, 0);
        put32(dib, 0);
        put32(dib, 0);
        putPixelsBgra(dib, *canvas);
        // The mask marks fully transparent pixels, for systems that ignore the alpha bytes.
        for (int y = size - 1; y >= 0; --y) {
            std::vector<unsigned char> row(static_cast<std::size_t>(maskStride), 0);
            for (int x = 0; x < size; ++x)
                if (canvas->alpha(x, y) == 0)
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
            dib.insert(dib.end(), row.begin(), row.end());
        }
        images.push_back(std::move(dib));
    }
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<unsigned char>(sizes[i]));
        out.push_back(static_cast<unsigned char>(sizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}

bool writeIconPng(int size, const std::string& path, bool maskable) {
    const auto canvas = paintIcon(size, maskable);
    return cairo_surface_write_to_png(canvas->surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gw::artgen
