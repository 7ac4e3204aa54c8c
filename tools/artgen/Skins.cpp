// Playfield sprites: glossy marked atoms, shaded wall rods, door holes with brass jambs, the frame bars.
#include "Art.h"
#include "rules/SkinMetrics.h"

#include <algorithm>
#include <cmath>

namespace gw::artgen {

namespace skin = gw::rules::skin;

namespace {

// The playfield is inset 7 pixels from the client edges, so the frame bars span the whole client width.
constexpr int kFrameInset = 7;
constexpr int kFrameLength = skin::kFieldWidth + 2 * kFrameInset;
constexpr int kJamb = 5;  // length of a hole's jamb cap along the bar

enum class Marking { Dot, Ring, Bar, Cross };

void paintMarking(cairo_t* cr, Rgb base, Marking marking, double mx, double my, double scale) {
    const bool lightAtom = (red(base) * 3 + green(base) * 6 + blue(base)) / 10 > 150;
    setColour(cr, lightAtom ? darker(base, 0.65) : lighter(base, 0.85), 0.95);
    cairo_save(cr);
    cairo_translate(cr, mx, my);
    cairo_scale(cr, scale, scale);
    switch (marking) {
        case Marking::Dot:
            cairo_arc(cr, 0, 0, 2.7, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case Marking::Ring:
            cairo_set_line_width(cr, 1.7);
            cairo_arc(cr, 0, 0, 3.6, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case Marking::Bar:
            roundedRect(cr, -4.8, -1.4, 9.6, 2.8, 1.2);
            cairo_fill(cr);
            break;
        case Marking::Cross:
            cairo_set_line_width(cr, 1.9);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, -3.2, -3.2);
            cairo_line_to(cr, 3.2, 3.2);
            cairo_move_to(cr, 3.2, -3.2);
            cairo_line_to(cr, -3.2, 3.2);
            cairo_stroke(cr);
            break;
    }
    cairo_restore(cr);
}

constexpr Marking kMarkings[4] = {Marking::Dot, Marking::Ring, Marking::Bar, Marking::Cross};

Image drawAtom(int colour) {
    const auto [w, h] = skin::kAtom;
    Canvas canvas(w, h);
    paintAtom(canvas.cr(), w / 2.0, h / 2.0, w / 2.0 - 0.5, colour);
    return canvas.flatten(plain(kBackground), kKey);
}

// A hole: the bar it sits on is covered by a background-coloured gap, closed at both ends by a jamb.
// Drawn lengthwise along y; `turned` swaps the axes for horizontal walls.
Image drawHole(int length, bool turned) {
    const int across = skin::kHoleThickness;
    const int w = turned ? length : across, h = turned ? across : length;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    if (turned) {
        // Draw in the vertical frame of reference: swap x and y.
        cairo_matrix_t swap = {0, 1, 1, 0, 0, 0};
        cairo_transform(cr, &swap);
    }
    const double margin = (across - skin::kBarThickness) / 2.0;

    // The gap: background colour exactly over the bar, so the bar looks cut open.
    setColour(cr, kBackground);
    cairo_rectangle(cr, margin, 0, skin::kBarThickness, length);
    cairo_fill(cr);

    // The two jambs: small brass caps wider than the bar, like door posts.
    for (double y : {0.5, length - kJamb - 0.5}) {
        cairo_pattern_t* brass = cairo_pattern_create_linear(0, 0, across, 0);
        const Rgb hi = lighter(palette::kBrass, 0.5), lo = darker(palette::kBrass, 0.35);
        cairo_pattern_add_color_stop_rgb(brass, 0.0, red(lo) / 255.0, green(lo) / 255.0, blue(lo) / 255.0);
        cairo_pattern_add_color_stop_rgb(brass, 0.3, red(hi) / 255.0, green(hi) / 255.0, blue(hi) / 255.0);
        cairo_pattern_add_color_stop_rgb(brass, 1.0, red(lo) / 255.0, green(lo) / 255.0, blue(lo) / 255.0);
        roundedRect(cr, 0.5, y, across - 1.0, kJamb, 1.6);
        cairo_set_source(cr, brass);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(brass);
        setColour(cr, darker(palette::kBrass, 0.6));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }

    // Fringe pixels blend onto the bar in the middle and onto the background beside it.
    const int barFrom = static_cast<int>(margin), barTo = barFrom + skin::kBarThickness;
    const Underlay under = [turned, barFrom, barTo](int x, int y) {
        const int a = turned ? y : x;  // position across the bar
        if (a < barFrom || a >= barTo) return kBackground;
        return rodShade(palette::kWall, (a - barFrom + 0.5) / skin::kBarThickness);
    };
    return canvas.flatten(under, kKey);
}

}  // namespace

void paintAtom(cairo_t* cr, double cx, double cy, double r, int colour, bool marked) {
    const Rgb base = palette::kAtoms[colour - 1];
    const double scale = r / 9.5;

    // Sphere body: lit from the upper left, darkening towards the rim.
    cairo_pattern_t* body =
        cairo_pattern_create_radial(cx - 3 * scale, cy - 3.5 * scale, 0.5 * scale, cx, cy, r + 0.5);
    const Rgb light = lighter(base, 0.55), shade = darker(base, 0.45);
    cairo_pattern_add_color_stop_rgb(body, 0.0, red(light) / 255.0, green(light) / 255.0,
                                     blue(light) / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 0.5, red(base) / 255.0, green(base) / 255.0, blue(base) / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 1.0, red(shade) / 255.0, green(shade) / 255.0,
                                     blue(shade) / 255.0);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // A thin rim so that the light atoms stand out on the light background.
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    setColour(cr, darker(base, 0.6), 0.75);
    cairo_set_line_width(cr, 1.0 * std::max(1.0, scale * 0.7));
    cairo_stroke(cr);

    // Marking, slightly below the centre so that the gloss stays clear of it.
    if (marked) paintMarking(cr, base, kMarkings[colour - 1], cx + 0.5 * scale, cy + 1.0 * scale, scale);

    // Gloss highlight.
    cairo_save(cr);
    cairo_translate(cr, cx - 3.4 * scale, cy - 4.2 * scale);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 3.0 * scale, 1.8 * scale);
    cairo_pattern_t* gloss = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, 0.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
}

Rgb rodShade(Rgb colour, double t) {
    if (t < 0.3) return mix(darker(colour, 0.35), lighter(colour, 0.45), t / 0.3);
    if (t < 0.55) return mix(lighter(colour, 0.45), colour, (t - 0.3) / 0.25);
    return mix(colour, darker(colour, 0.5), (t - 0.55) / 0.45);
}

Image drawBar(int width, int height, Rgb colour) {
    Image image;
    image.width = width;
    image.height = height;
    image.key = kKey;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    const bool vertical = height > width;
    const int across = vertical ? width : height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = vertical ? x : y;
            image.pixels[static_cast<std::size_t>(y) * width + x] = rodShade(colour, (a + 0.5) / across);
        }
    }
    return image;
}

std::vector<ArtClip> drawSkins() {
    std::vector<ArtClip> clips;
    // Atoms keep frame rate 0: a stopped clip holds still on every frame step that falls due, which
    // would make moving atoms stutter.
    for (int k = 1; k <= 4; ++k) clips.push_back(single("SKINS/" + std::to_string(k) + ".clp", drawAtom(k)));
    for (int k = 1; k <= 3; ++k) {
        const auto hb = skin::HorizontalBar(k), vb = skin::VerticalBar(k);
        const auto hh = skin::HorizontalHole(k), vh = skin::VerticalHole(k);
        clips.push_back(
            single("SKINS/h" + std::to_string(k) + ".clp", drawBar(hb.width, hb.height, palette::kWall)));
        clips.push_back(
            single("SKINS/v" + std::to_string(k) + ".clp", drawBar(vb.width, vb.height, palette::kWall)));
        clips.push_back(single("SKINS/hHole" + std::to_string(k) + ".clp", drawHole(hh.width, true)));
        clips.push_back(single("SKINS/vHole" + std::to_string(k) + ".clp", drawHole(vh.height, false)));
    }
    clips.push_back(single("SKINS/hBar.clp", drawBar(kFrameLength, skin::kBarThickness, palette::kFrame)));
    clips.push_back(
        single("SKINS/vBar.clp", drawBar(skin::kBarThickness, skin::kFieldHeight, palette::kFrame)));
    return clips;
}

}  // namespace gw::artgen
