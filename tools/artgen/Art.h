// What artgen draws: named clips of flat frames, the palette they share, and the drawing units.
#pragma once

#include "Image.h"

#include <string>
#include <utility>
#include <vector>

namespace gw::artgen {

// One clip file to write: its name under the data folder ("SKINS/1.clp") and its frames, each shown
// at the clip's origin and stored once.
struct ArtClip {
    std::string path;
    float rate = 0;
    std::vector<Image> frames;
};

// A clip of one frame.
inline ArtClip single(std::string path, Image image) {
    ArtClip clip;
    clip.path = std::move(path);
    clip.frames.push_back(std::move(image));
    return clip;
}

// The window background: colour value 0xFFC0C0 in the program's 0x00BBGGRR order, a light periwinkle.
constexpr Rgb kBackground = rgb(0xC0, 0xC0, 0xFF);
// Key colour of every image: a magenta that no drawing uses (flattening steers clear of it).
constexpr Rgb kKey = rgb(0xFF, 0x00, 0xFF);

// The shared look: ink for walls and frame, brass for the door jambs, indigo for buttons, gold for hover.
namespace palette {
constexpr Rgb kWall = rgb(0x4A, 0x4E, 0xA8);
constexpr Rgb kFrame = rgb(0x35, 0x38, 0x86);
constexpr Rgb kBrass = rgb(0xE8, 0xAE, 0x30);
constexpr Rgb kButtonTop = rgb(0x74, 0x7E, 0xEC);
constexpr Rgb kButtonBottom = rgb(0x3C, 0x44, 0xB6);
constexpr Rgb kButtonEdge = rgb(0x24, 0x28, 0x78);
constexpr Rgb kHoverGlow = rgb(0xFF, 0xC8, 0x3C);
constexpr Rgb kInk = rgb(0x1C, 0x1F, 0x5C);
constexpr Rgb kWhite = rgb(0xFF, 0xFF, 0xFF);
constexpr Rgb kQuitRed = rgb(0xD0, 0x24, 0x24);
constexpr Rgb kQuestionBlue = rgb(0x20, 0x30, 0xC0);
// Atom colours 1 to 4: red, yellow, blue, green; they differ in lightness as well as in hue.
constexpr Rgb kAtoms[4] = {rgb(0xD8, 0x2E, 0x2A), rgb(0xFF, 0xD0, 0x1C), rgb(0x22, 0x3C, 0xB0),
                           rgb(0x2C, 0xA8, 0x48)};
}  // namespace palette

// Lettering face (found through fontconfig; the package is listed in scripts/packages/art.txt).
inline constexpr const char* kRoundFace = "Comic Neue";

// Playfield sprites: atoms, bars, holes and the frame bars.
std::vector<ArtClip> drawSkins();
// Buttons, check boxes and edit faces.
std::vector<ArtClip> drawControls();
// The two dialog pictures and the three intro logo pieces.
std::vector<ArtClip> drawPictures();

// An atom of colour 1 to 4 (sphere, gloss and marking) centred on (cx, cy), at any radius; tiny
// atoms (in icons) leave the marking out, where it would only blur.
void paintAtom(cairo_t* cr, double cx, double cy, double r, int colour, bool marked = true);
// The rod shading across a bar's thickness: t runs from 0 (left or top side) to 1.
Rgb rodShade(Rgb colour, double t);

// The cross-section of a bar as a flat image (used by the holes, which blend their jambs onto it).
Image drawBar(int width, int height, Rgb colour);

// over.wav: a short soft click, 16-bit PCM mono.
std::vector<unsigned char> makeClickWave();

// Window icons: BMP for SDL, ICO for the Windows resource file, PNG for the desktop entry.
std::vector<unsigned char> makeIconBmp(int size);
std::vector<unsigned char> makeIconIco();
bool writeIconPng(int size, const std::string& path, bool maskable = false);

}  // namespace gw::artgen
