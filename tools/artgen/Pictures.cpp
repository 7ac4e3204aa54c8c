// The confirmation pictures with their questions lettered, and the three pieces of the intro logo.
#include "Art.h"

#include <cmath>

namespace gw::artgen {

namespace {

// A confirmation dialog (300 × 200 outer, 294 × 194 client) shows its picture from y = 5 down to its
// buttons, which stand on the bottom edge (36 pixels high); the picture must fit 294 × 150.
constexpr int kPictureW = 264, kPictureH = 146;
// The intro window is 400 × 400: the two word pieces end up at the top and bottom edges, and the
// emblem fills the gap of 200 pixels between them.
constexpr int kWordW = 340, kWordH = 96;
constexpr int kEmblemW = 204, kEmblemH = 184;

// Lettering filled with a vertical gradient, outlined, over a soft shadow.
void bigLetters(cairo_t* cr, const std::string& text, double size, double cx, double cy, Rgb top, Rgb bottom,
                Rgb edge) {
    const Font font{kRoundFace, true, size};
    cairo_select_font_face(cr, font.face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    const double x = cx - ext.x_bearing - ext.width / 2, y = cy - ext.y_bearing - ext.height / 2;

    cairo_move_to(cr, x + size * 0.035, y + size * 0.045);
    cairo_text_path(cr, text.c_str());
    setColour(cr, palette::kInk, 0.3);
    cairo_fill(cr);

    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    fillVertical(cr, top, bottom, cy - ext.height / 2, cy + ext.height / 2);
    setColour(cr, edge);
    cairo_set_line_width(cr, std::max(1.0, size / 40));
    cairo_stroke(cr);
}

// A wall rod with an open door in it, drawn along y from y0 to y1 at centre x, thickness t.
void paintGate(cairo_t* cr, double x, double y0, double y1, double t, double doorFrom, double doorTo) {
    for (auto [a, b] : {std::pair{y0, doorFrom}, std::pair{doorTo, y1}}) {
        cairo_pattern_t* p = cairo_pattern_create_linear(x - t / 2, 0, x + t / 2, 0);
        for (double s : {0.0, 0.3, 0.55, 1.0}) {
            const Rgb c = rodShade(palette::kWall, s);
            cairo_pattern_add_color_stop_rgb(p, s, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0);
        }
        roundedRect(cr, x - t / 2, a, t, b - a, t * 0.3);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    const double jamb = t * 0.45;
    for (double y : {doorFrom - jamb / 2, doorTo - jamb / 2}) {
        roundedRect(cr, x - t * 0.75, y, t * 1.5, jamb, jamb * 0.4);
        setColour(cr, palette::kBrass);
        cairo_fill_preserve(cr);
        setColour(cr, darker(palette::kBrass, 0.5));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

void sparkle(cairo_t* cr, double x, double y, double r, Rgb colour) {
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x, y, x, y, x + r, y);
    cairo_curve_to(cr, x, y, x, y, x, y + r);
    cairo_curve_to(cr, x, y, x, y, x - r, y);
    cairo_curve_to(cr, x, y, x, y, x, y - r);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_fill(cr);
}

// The quit picture: an atom leaving through an open door, with the question below.
Image drawExitPicture() {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    const double cx = kPictureW / 2.0;
    paintGate(cr, cx, 8, 96, 14, 30, 74);
    // The atom on its way out, with a swoosh behind it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, palette::kWhite, 0.9);
    cairo_set_line_width(cr, 3);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, cx - 62 + i * 6, 44 + i * 7);
        cairo_line_to(cr, cx - 34 + i * 6, 44 + i * 7);
    }
    cairo_stroke(cr);
    paintAtom(cr, cx - 18, 52, 13, 1);
    // An arrow pointing out through the door.
    setColour(cr, palette::kQuitRed);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, cx + 18, 52);
    cairo_line_to(cr, cx + 56, 52);
    cairo_stroke(cr);
    cairo_move_to(cr, cx + 68, 52);
    cairo_line_to(cr, cx + 52, 40);
    cairo_line_to(cr, cx + 52, 64);
    cairo_close_path(cr);
    cairo_fill(cr);
    bigLetters(cr, "Quit the game?", 30, cx, 122, lighter(palette::kQuitRed, 0.2),
               darker(palette::kQuitRed, 0.25), darker(palette::kQuitRed, 0.55));
    return canvas.flatten(plain(kBackground), kKey);
}

// The new-level picture: the four atoms sorted and shining, with the question below.
Image drawNewLevelPicture() {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    const double cx = kPictureW / 2.0;
    // A tray of four small rooms, one colour each.
    roundedRect(cr, cx - 108, 26, 216, 64, 14);
    setColour(cr, lighter(kBackground, 0.55));
    cairo_fill_preserve(cr);
    setColour(cr, palette::kWall);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, cx - 108 + 54 * i, 30);
        cairo_line_to(cr, cx - 108 + 54 * i, 86);
    }
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) paintAtom(cr, cx - 81 + 54 * i, 58, 15, i + 1);
    sparkle(cr, cx - 104, 18, 13, palette::kHoverGlow);
    sparkle(cr, cx + 106, 20, 15, palette::kHoverGlow);
    sparkle(cr, cx + 84, 8, 7, palette::kWhite);
    sparkle(cr, cx + 118, 92, 8, palette::kWhite);
    sparkle(cr, cx - 118, 88, 7, palette::kWhite);
    bigLetters(cr, "Start new level?", 30, cx, 122, lighter(palette::kQuestionBlue, 0.25),
               darker(palette::kQuestionBlue, 0.2), darker(palette::kQuestionBlue, 0.5));
    return canvas.flatten(plain(kBackground), kKey);
}

Image drawWord(const std::string& word) {
    Canvas canvas(kWordW, kWordH);
    bigLetters(canvas.cr(), word, 84, kWordW / 2.0, kWordH / 2.0, palette::kButtonTop, palette::kButtonBottom,
               palette::kButtonEdge);
    return canvas.flatten(plain(kBackground), kKey);
}

// The emblem between the two words: a round badge with a wall, its door, and the four atoms sorted.
Image drawEmblem() {
    Canvas canvas(kEmblemW, kEmblemH);
    cairo_t* cr = canvas.cr();
    const double cx = kEmblemW / 2.0, cy = kEmblemH / 2.0, r = kEmblemH / 2.0 - 4;
    cairo_arc(cr, cx + 2, cy + 3, r, 0, 2 * M_PI);
    setColour(cr, darker(kBackground, 0.45), 0.4);
    cairo_fill(cr);
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(disc, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(disc, 1, 0xD8 / 255.0, 0xD8 / 255.0, 0xFA / 255.0);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, disc);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(disc);
    setColour(cr, palette::kFrame);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r - 7, 0, 2 * M_PI);
    setColour(cr, palette::kBrass);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    paintGate(cr, cx, cy - r + 12, cy + r - 12, 16, cy - 28, cy + 28);
    paintAtom(cr, cx - 46, cy - 30, 19, 1);
    paintAtom(cr, cx - 42, cy + 32, 19, 2);
    paintAtom(cr, cx + 44, cy - 32, 19, 3);
    paintAtom(cr, cx + 46, cy + 30, 19, 4);
    return canvas.flatten(plain(kBackground), kKey);
}

}  // namespace

std::vector<ArtClip> drawPictures() {
    std::vector<ArtClip> clips;
    clips.push_back(single("CLP/ExitPic.clp", drawExitPicture()));
    clips.push_back(single("CLP/NewLevel.clp", drawNewLevelPicture()));
    clips.push_back(single("CLP/Logo1.clp", drawWord("Gate")));
    clips.push_back(single("CLP/Logo2.clp", drawWord("warden")));
    clips.push_back(single("CLP/Logo3.clp", drawEmblem()));
    return clips;
}

}  // namespace gw::artgen
