// The browser backend's pure parts: page scale, pointer mapping, key codes, fonts and pixel formats.
#pragma once

// Nothing here calls the browser, so node runs these under the wasm build's unit tests; the files
// that talk to the page (Text, Present, Events, ...) build on them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Cp1252.h"
#include "platform/Platform.h"

namespace gw::web {

// ---- Page layout ----

// The CSS scale at which a content area of contentW x contentH pixels is shown in a viewport of
// viewW x viewH CSS pixels with `devicePixelRatio` device pixels per CSS pixel. Where the largest whole
// number of device pixels per content pixel that fits still fills at least 90 % of the viewport's
// limiting dimension, that is the scale (every content pixel the same square of device pixels: crisp);
// otherwise the largest scale that shows the whole content (the page then draws it smoothly).
// Degenerate sizes give 1.
double PageScale(int viewW, int viewH, int contentW, int contentH, double devicePixelRatio);

// The client pixel under a page position (CSS pixels) of a canvas whose client area starts at
// (left, top) on the page and is shown at `scale`: rounded down, so that the whole area a client pixel
// covers on the page maps to that pixel. Positions left of or above the area come out negative.
platform::Point PageToClient(double pageX, double pageY, double left, double top, double scale);

// An event with every field named (the rectangle empty).
inline platform::Event MakeEvent(platform::EventKind kind, int code = 0, int x = 0, int y = 0) {
    platform::Event e;
    e.kind = kind;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

// Pointer input of one window as the engine's events. A press or release where the pointer was not
// last seen (a touch tap, a pen, a pointer that entered while another window held it) first moves the
// pointer there, so the control under it gets the press even with no hover before.
enum class PointerAction : std::uint8_t { Move, Down, Up };
class PointerTrack {
public:
    // Writes the events for one pointer action at client point `at` into `out`; returns how many (0-2).
    // `button` is the engine's code (1 left, 2 right, 4 middle); 0 drops a press or release.
    int Translate(PointerAction action, int button, platform::Point at, platform::Event out[2]);
    // After the pointer left or the window lost it: the next press moves it first.
    void Forget() { known_ = false; }

private:
    bool known_ = false;
    platform::Point last_;
};

// The engine's code of a DOM mouse button (0 main, 1 middle, 2 secondary): 1, 4, 2; 0 for others.
int MouseButtonCode(int domButton);

// ---- Keys and characters ----

// The virtual-key code of a key from the browser's KeyboardEvent `key` and `code`, or 0 when it has
// none. Letters and digits follow the layout (`key`), falling back to the key's position (`code`) for
// layouts whose symbols are not Latin; every other key goes by its position.
int VirtualKeyFromDom(std::string_view key, std::string_view code);

// The code page of the engine's text and the characters keys type of themselves (printable characters
// come from `key` instead), as on the desktop (platform/Cp1252.h).
using platform::ControlCharacterForKey;
using platform::Cp1252FromCodePoint;
using platform::Cp1252ToCodePoint;
// The typed character of a KeyboardEvent `key` (UTF-8) as its Windows-1252 byte ("?" for a character
// the code page lacks, as a Windows ANSI text box shows it), or -1 when `key` is not exactly one
// printable character (named keys such as "Enter" or "Shift" included).
int TypedCharacter(std::string_view key);

// ---- Fonts ----

// The CSS font family list a text style's face name is drawn with: the faces the page serves for the
// names the game uses ("Arial" -> Liberation Sans, "Comic Sans MS" -> Comic Neue, the other common
// Windows faces to their Liberation metric twins, "" and the system faces to DejaVu Sans), other names
// as they are, always followed by DejaVu Sans and the browser's sans-serif. Case-insensitive; quotes and
// backslashes in a name are dropped so it stays one CSS string.
std::string CssFontFamily(std::string_view face);

// The font size and cell of a style height, from the face's ascent and descent measured at
// `referencePx`: a positive height is the cell height (ascent + descent), a negative one the em size,
// zero an em of 16; magnitudes above 1024 count as 1024.
struct CellFont {
    double px = 16;   // the CSS font size
    int ascent = 0;   // cell rows above the baseline
    int descent = 0;  // cell rows below it
};
CellFont CellFor(std::int32_t height, double referenceAscent, double referenceDescent, double referencePx);

// Where an underline goes in a cell: `offset` rows below the baseline (negative: above it, in cells
// too small for it), `thickness` rows, always inside the cell.
struct Underline {
    int offset = 1;
    int thickness = 1;
};
Underline UnderlineFor(const CellFont& font);

// ---- Pixels ----

// Copies the rectangle (x, y, w, h) of a 24-bit bottom-up buffer (bytes blue, green, red) into `rgba`
// as w * h top-down RGBA pixels with alpha 255. The rectangle must lie inside the buffer.
void BgrBottomUpToRgba(const platform::BackBuffer& buffer, int x, int y, int w, int h, std::uint8_t* rgba);
// The same into rows `rowBytes` apart (a rectangle of a larger RGBA picture).
void BgrBottomUpToRgbaRows(const platform::BackBuffer& buffer, int x, int y, int w, int h, std::uint8_t* rgba,
                           std::size_t rowBytes);

// How a frame's rectangles reach the canvas: each with a call of its own, or their bounding box with
// one call, whichever the page does for less. A call costs about as much as putting this many pixels
// (Chromium: some 0.7 us a call, 0.2 ns a pixel).
inline constexpr double kPixelsPerPutCall = 4000.0;
// True when one call for the bounding box of `rects` costs less than a call for each.
bool PutBoundingBox(const platform::IntRect* rects, int count, platform::IntRect& box);

// Clips the rectangle (x, y, w, h) to the buffer and to a client area of clientW x clientH; false when
// nothing is left.
bool ClipToBuffer(const platform::BackBuffer& buffer, int clientW, int clientH, platform::IntRect& rect);

// Blends coverage (one byte per pixel, `coverageW` a row) whose top-left pixel lies at (x, y) of the
// buffer in `colour` (0x00BBGGRR), writing only pixels inside `clip` and the buffer.
void BlendCoverage(platform::BackBuffer& buffer, const std::uint8_t* coverage, int coverageW, int coverageH,
                   int x, int y, std::uint32_t colour, const platform::IntRect& clip);

}  // namespace gw::web
