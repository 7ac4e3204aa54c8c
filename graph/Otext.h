// Bitmaps (objects that own pixels, shared with their clones) and texts drawn with a system font.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/Primitives.h"
#include "platform/TextStyle.h"
#include "canvas/Canvas.h"
#include "graph/Ograph.h"

namespace gw::clipfile {
struct Image;
}

namespace gw::graph {

// A bitmap's header with room for three colour masks and 256 colour-table entries (1076 bytes).
struct BitmapInfo {
    gw::canvas::BitmapHeader header;
    std::uint32_t colours[3 + 256] = {};
};

}  // namespace gw::graph

// Pixels are always held at 24 bits per pixel: images and bitmap files of other depths are converted
// when they are read, because the back buffer and its blitter are 24-bit.
class OBitmap : public OGraph {
public:
    static constexpr std::uint32_t kInfoSize = sizeof(gw::graph::BitmapInfo);

    OBitmap() = default;
    ~OBitmap() override = default;

    void Clear() override;
    OGraph* Clone() override;
    bool SetPosition(float x, float y, float z) override;
    bool ShiftBy(float dx, float dy, float dz) override;
    bool SetSize(float w, float h, float d) override;
    void RestoreGeometry() override;
    // Reads an image record (16-byte head + rows); `size` is the record size its table gives (> 16).
    bool LoadStream(std::istream& stream, std::int32_t size) override;
    // Reads a Windows bitmap file; the name is resolved like every data file name.
    bool LoadFile(const char* path) override;
    void Draw(ORECT* clip) override;
    void SetVisible(bool visible) override;
    void SetTransparency(std::uint32_t level) override;

    // A black 24-bit bitmap of trunc(w) x trunc(h) pixels with key colour 0; nothing if it has clones.
    void MakeBlank(float w, float h);
    // Takes the pixels of a decoded image (converted to 24 bits); false if the bitmap has clones or
    // the image is empty.
    bool LoadImage(const gw::clipfile::Image& image);
    bool HasPixels() const { return pixels != nullptr; }

    // Shared with clones: the master owns them, a clone only points at them.
    gw::graph::BitmapInfo* info = nullptr;
    std::uint32_t infoSize = 0;
    std::uint8_t* pixels = nullptr;
    std::uint32_t stride = 0;
    // The opaque runs of loaded pixels for the key colour they were loaded with (null when not worth
    // keeping, and for a blank bitmap, whose pixels are there to be drawn into); drawing uses them while
    // the key colour is unchanged. Shared with clones like the pixels, which nothing changes after loading.
    const gw::canvas::OpaqueRuns* opaqueRuns = nullptr;

private:
    // Works out the opaque runs of freshly loaded pixels for the current key colour.
    void KeepOpaqueRuns();

    // Hides around `change` when the pixel position moves (see the move redraw rule in Otext.cpp).
    bool PixelMoved(float newX, float newY, float newZ) const;

    std::unique_ptr<gw::graph::BitmapInfo> ownInfo_;
    std::vector<std::uint8_t> ownPixels_;
    std::unique_ptr<gw::canvas::OpaqueRuns> ownRuns_;
};

class OText : public OBitmap {
public:
    explicit OText(const char* text = nullptr);

    void Clear() override;
    void SetWindow(gw::canvas::Canvas* window) override;
    bool SetSize(float w, float h, float d) override;
    void Draw(ORECT* clip) override;
    OGraph* Clone() override;

    void SetText(const char* text);
    const char* GetText() const { return text.c_str(); }
    // Takes the extent of the text from the window; without a window the current size stands.
    void Measure();

    // Character geometry relative to the left edge, counted from the first visible character.
    ORECT CharBox(int i) const;
    int CharAt(float x) const;
    int LastVisible() const;
    void SetFirstVisible(int n);
    int FirstVisible() const { return firstVisible; }
    int Length() const { return static_cast<int>(text.size()); }

    std::string text;
    float textWidth = 0;
    float textHeight = 0;
    int firstVisible = 0;
    gw::platform::TextStyle style;
    bool autoSize = true;

private:
    // W(n) for n = 0 .. length: the measured width of the first n characters. Kept between calls and
    // brought up to date from the first character that changed, so typing costs the same at any length.
    const std::vector<float>& PrefixWidths() const;
    // The width of one character on its own, measured once per window and style.
    float Advance(char c) const;

    // What the kept widths were measured for.
    mutable const gw::canvas::Canvas* keptWindow_ = nullptr;
    mutable gw::platform::TextStyle keptStyle_{};
    mutable std::string keptText_;
    mutable std::vector<float> widths_{0.0f};
    mutable std::array<int, 256> advances_{};
    // The sums of advances matched the measured width of a whole text of this window and style; the
    // height is that text's measured height (a one-line text's height does not depend on its characters).
    mutable bool additive_ = false;
    mutable float height_ = 0;
};
