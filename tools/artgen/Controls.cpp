// Button strips (normal, hover, pressed), check-box faces and text-field faces, in one rounded indigo style.
#include "Art.h"
#include "rules/SkinMetrics.h"

#include <cmath>
#include <functional>

namespace gw::artgen {

namespace {

enum class Face { Normal, Hover, Pressed };
constexpr Face kFaces[3] = {Face::Normal, Face::Hover, Face::Pressed};

// Sizes. The game window's bottom row (New, Levels, More, Exit) starts at x = 5 with gaps of 5 and must
// end before the "Time:" label at x = 614; it stands 10 pixels above the bottom of the 594-pixel client
// area, below the bottom frame bar (which ends at y = 500).
constexpr int kGameButtonW = 140, kGameButtonH = 60;
// Close, minimise and help hang from the top frame bar at y = 0, inside the 16-pixel drag strip.
constexpr int kTitleButtonW = 20, kTitleButtonH = 16;
// The dialogs' buttons: two of them plus a 60-pixel gap fit the 294-pixel client width of a 300 × 200 dialog.
constexpr int kDefaultButtonW = 100, kDefaultButtonH = 36;
// Level boxes are stacked every 25 pixels in the levels window.
constexpr int kBoxSize = 22;
// The name field of the result window: a 36-pixel field insets its 28-pixel caption by 4 on each side.
constexpr int kEditW = 240, kEditH = 36;

struct Body {
    double x, y, w, h, r;
};

// The rounded indigo body every push button shares; returns where its contents belong.
Body buttonBody(cairo_t* cr, double w, double h, double radius, Face face, bool danger, bool shadow) {
    const double shift = face == Face::Pressed ? 1.0 : 0.0;
    const Body b{1.0, 0.5 + shift, w - 2.0, h - (shadow ? 2.5 : 1.0), radius};
    if (shadow && face != Face::Pressed) {
        roundedRect(cr, b.x + 0.5, b.y + 1.5, b.w, b.h, b.r);
        setColour(cr, darker(kBackground, 0.45), 0.45);
        cairo_fill(cr);
    }
    Rgb top = palette::kButtonTop, bottom = palette::kButtonBottom;
    if (danger && face != Face::Normal) {
        top = rgb(0xF0, 0x6A, 0x5A);
        bottom = rgb(0xB8, 0x22, 0x22);
    }
    if (face == Face::Hover) {
        top = lighter(top, 0.18);
        bottom = lighter(bottom, 0.12);
    } else if (face == Face::Pressed) {
        std::swap(top, bottom);
        top = darker(top, 0.15);
    }
    roundedRect(cr, b.x, b.y, b.w, b.h, b.r);
    fillVertical(cr, top, bottom, b.y, b.y + b.h);
    setColour(cr, palette::kButtonEdge);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // A soft shine on the upper half, or an inner shade when pressed.
    roundedRect(cr, b.x + 2, b.y + 1.5, b.w - 4, b.h * 0.45, std::max(1.0, b.r - 2));
    setColour(cr, face == Face::Pressed ? palette::kInk : palette::kWhite,
              face == Face::Pressed ? 0.12 : 0.22);
    cairo_fill(cr);

    if (face == Face::Hover) {
        roundedRect(cr, b.x + 1.2, b.y + 1.2, b.w - 2.4, b.h - 2.4, std::max(1.0, b.r - 1.2));
        setColour(cr, danger ? rgb(0xFF, 0xE0, 0xD8) : palette::kHoverGlow);
        cairo_set_line_width(cr, std::min(2.0, b.h / 8));
        cairo_stroke(cr);
    }
    return b;
}

// White lettering with a dark drop shadow, centred on the body.
void letter(cairo_t* cr, const Body& b, const std::string& text, double size) {
    const Font font{kRoundFace, true, size};
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    setColour(cr, palette::kInk, 0.7);
    centredText(cr, font, text, cx + 1.2, cy + 1.4);
    setColour(cr, palette::kWhite);
    centredText(cr, font, text, cx, cy);
}

using Painter = std::function<void(cairo_t*, Face)>;

ArtClip strip(std::string path, int w, int h, const Painter& paint, const Underlay& under) {
    ArtClip clip;
    clip.path = std::move(path);
    for (Face face : kFaces) {
        Canvas canvas(w, h);
        paint(canvas.cr(), face);
        clip.frames.push_back(canvas.flatten(under, kKey));
    }
    return clip;
}

ArtClip gameButton(const std::string& name, const std::string& label) {
    return strip(
        "CLP/" + name + ".clp", kGameButtonW, kGameButtonH,
        [&](cairo_t* cr, Face face) {
            const Body b = buttonBody(cr, kGameButtonW, kGameButtonH, 16, face, false, true);
            letter(cr, b, label, 30);
        },
        plain(kBackground));
}

enum class Glyph { Close, Minimise, Help };

ArtClip titleButton(const std::string& name, Glyph glyph) {
    // The upper rows sit on the top frame bar, the rest on the background.
    const Image bar = drawBar(1, gw::rules::skin::kBarThickness, palette::kFrame);
    const Underlay under = [bar](int, int y) { return y < bar.height ? bar.at(0, y) : kBackground; };
    return strip(
        "CLP/" + name + ".clp", kTitleButtonW, kTitleButtonH,
        [glyph](cairo_t* cr, Face face) {
            const Body b =
                buttonBody(cr, kTitleButtonW, kTitleButtonH, 4, face, glyph == Glyph::Close, false);
            const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
            setColour(cr, palette::kWhite);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 2.0);
            switch (glyph) {
                case Glyph::Close:
                    cairo_move_to(cr, cx - 3.5, cy - 3.5);
                    cairo_line_to(cr, cx + 3.5, cy + 3.5);
                    cairo_move_to(cr, cx + 3.5, cy - 3.5);
                    cairo_line_to(cr, cx - 3.5, cy + 3.5);
                    cairo_stroke(cr);
                    break;
                case Glyph::Minimise:
                    cairo_move_to(cr, cx - 4.5, cy + 3.5);
                    cairo_line_to(cr, cx + 4.5, cy + 3.5);
                    cairo_stroke(cr);
                    break;
                case Glyph::Help:
                    // Outlined as well as filled: a bold question mark that still reads at 16 pixels.
                    cairo_set_line_width(cr, 0.9);
                    centredTextPath(cr, Font{kRoundFace, true, 14}, "?", cx, cy + 0.5);
                    cairo_fill_preserve(cr);
                    cairo_stroke(cr);
                    break;
            }
        },
        under);
}

// A check-box face: a white rounded square, or an indigo one with a white tick when chosen.
void paintBox(cairo_t* cr, Face face, bool checked) {
    const double s = kBoxSize;
    const double inset = face == Face::Pressed ? 2.0 : 1.5;
    roundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, 5);
    if (checked)
        fillVertical(cr, lighter(palette::kButtonTop, face == Face::Hover ? 0.2 : 0.0),
                     palette::kButtonBottom, 0, s);
    else
        fillVertical(cr, rgb(0xE6, 0xE6, 0xFA),
                     face == Face::Pressed ? rgb(0xDC, 0xDC, 0xF4) : palette::kWhite, 0, s);
    setColour(cr, face == Face::Normal ? palette::kButtonEdge : darker(palette::kHoverGlow, 0.2));
    cairo_set_line_width(cr, face == Face::Normal ? 1.4 : 2.2);
    cairo_stroke(cr);
    if (checked) {
        setColour(cr, palette::kWhite);
        cairo_set_line_width(cr, 2.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 6, 11.5);
        cairo_line_to(cr, 9.5, 15);
        cairo_line_to(cr, 16, 7);
        cairo_stroke(cr);
    }
}

ArtClip boxFaces(const std::string& path, const std::vector<std::pair<Face, bool>>& faces) {
    ArtClip clip;
    clip.path = path;
    for (const auto& [face, checked] : faces) {
        Canvas canvas(kBoxSize, kBoxSize);
        paintBox(canvas.cr(), face, checked);
        clip.frames.push_back(canvas.flatten(plain(kBackground), kKey));
    }
    return clip;
}

// A text field: white, slightly sunken, with a border that warms up under the pointer.
ArtClip editFaces(const std::string& path, double radius, bool plainStyle) {
    return strip(
        path, kEditW, kEditH,
        [radius, plainStyle](cairo_t* cr, Face face) {
            roundedRect(cr, 1, 1, kEditW - 2, kEditH - 2, radius);
            fillVertical(cr, rgb(0xE4, 0xE4, 0xF6),
                         face == Face::Pressed ? rgb(0xF2, 0xF2, 0xFC) : palette::kWhite, 1, 10);
            Rgb edge = palette::kButtonEdge;
            if (face != Face::Normal)
                edge = plainStyle ? palette::kButtonTop : darker(palette::kHoverGlow, 0.15);
            setColour(cr, edge);
            cairo_set_line_width(cr, face == Face::Normal ? 1.4 : 2.2);
            cairo_stroke(cr);
        },
        plain(kBackground));
}

}  // namespace

std::vector<ArtClip> drawControls() {
    std::vector<ArtClip> clips;
    clips.push_back(titleButton("btclose", Glyph::Close));
    clips.push_back(titleButton("btdown", Glyph::Minimise));
    clips.push_back(titleButton("bthelp", Glyph::Help));
    clips.push_back(gameButton("btNew", "New"));
    clips.push_back(gameButton("btLevels", "Levels"));
    clips.push_back(gameButton("btMore", "More"));
    clips.push_back(gameButton("btExit", "Exit"));
    // The default face is blank: the button draws its own caption over it.
    clips.push_back(strip(
        "CLP/def_btn.clp", kDefaultButtonW, kDefaultButtonH,
        [](cairo_t* cr, Face face) {
            buttonBody(cr, kDefaultButtonW, kDefaultButtonH, 12, face, false, true);
        },
        plain(kBackground)));
    clips.push_back(editFaces("CLP/edit.clp", 9, false));
    clips.push_back(editFaces("CLP/def_edit.clp", 4, true));
    // Level boxes take frame 0 as the normal face and frame 1 on as hover and pressed face.
    clips.push_back(boxFaces("CLP/cmb1.clp", {{Face::Normal, false}, {Face::Hover, false}}));
    clips.push_back(boxFaces("CLP/cmb2.clp", {{Face::Normal, true}, {Face::Hover, true}}));
    // The single-clip check box: frames 0-2 unchecked, 3-5 checked (normal, hover, pressed each).
    clips.push_back(boxFaces("CLP/def_cbox.clp", {{Face::Normal, false},
                                                  {Face::Hover, false},
                                                  {Face::Pressed, false},
                                                  {Face::Normal, true},
                                                  {Face::Hover, true},
                                                  {Face::Pressed, true}}));
    return clips;
}

}  // namespace gw::artgen
