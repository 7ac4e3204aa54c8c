// OBitmap and OText: pixel loading and sharing, the move redraw rule, drawing, and text measuring.
#include "graph/Otext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <span>

#include "canvas/Primitives.h"
#include "clipfile/ClipFile.h"
#include "graph/DataPath.h"

namespace cf = gw::clipfile;

namespace {

// Largest side of a blank bitmap; far above any window, small enough that the buffer stays modest.
constexpr float kMaxBlankSide = 16384;
// Streams are read in pieces of this size, so that a damaged size field cannot make a large allocation
// before the data is there.
constexpr std::size_t kReadChunk = 64 * 1024;

// Reads up to `count` bytes onto the end of `out`; returns false on a short read.
bool ReadBytes(std::istream& in, std::uint64_t count, std::vector<std::uint8_t>& out) {
    while (count > 0) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, kReadChunk));
        const std::size_t at = out.size();
        out.resize(at + piece);
        in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(piece));
        if (static_cast<std::size_t>(in.gcount()) != piece) return false;
        count -= piece;
    }
    return true;
}

std::uint32_t LE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The rectangle a bitmap covers in its notices and clip: at its whole-pixel size, so that rounding each
// edge gives exactly the pixels drawn (see Draw).
ORECT BitmapBox(const OGraph& g) { return gw::graph::CoveredRect(g, std::trunc(g.w), std::trunc(g.h)); }

}  // namespace

// ---- OBitmap ----------------------------------------------------------------------------------------

void OBitmap::Clear() {
    if (cloneCount > 0) return;
    const bool wasVisible = visible;
    SetVisible(false);
    w = h = d = 0;
    savedW = savedH = savedD = 0;
    if (master != nullptr) {
        OGraph* from = master;
        master = nullptr;
        if (IsAlive(from)) {
            --from->cloneCount;
            Destroy(from);
        }
    } else {
        ownInfo_.reset();
        ownPixels_ = {};
        ownRuns_.reset();
    }
    info = nullptr;
    pixels = nullptr;
    opaqueRuns = nullptr;
    infoSize = 0;
    stride = 0;
    if (wasVisible) SetVisible(true);
}

OGraph* OBitmap::Clone() {
    auto* copy = new OBitmap;
    if (copy->InitClone(this)) {
        if (const auto* from = dynamic_cast<const OBitmap*>(copy->master)) {
            copy->info = from->info;
            copy->pixels = from->pixels;
            copy->infoSize = from->infoSize;
            copy->stride = from->stride;
            copy->opaqueRuns = from->opaqueRuns;
        }
    }
    return copy;
}

// The move redraw rule: a visible object hides before and shows after a change only when the pixel
// rounding of its absolute position changes on some axis; sub-pixel moves post nothing.
bool OBitmap::PixelMoved(float newX, float newY, float newZ) const {
    if (!visible) return false;
    auto differs = [](float before, float after) {
        return std::llabs(static_cast<long long>(gw::canvas::PixelRound(before)) -
                          gw::canvas::PixelRound(after)) >= 1;
    };
    return differs(absX, newX) || differs(absY, newY) || differs(absZ, newZ);
}

bool OBitmap::SetPosition(float x, float y, float z) {
    const bool moved = PixelMoved(absX + (x - relX), absY + (y - relY), absZ + (z - relZ));
    if (moved) SetVisible(false);
    OGraph::SetPosition(x, y, z);
    if (moved) SetVisible(true);
    return true;
}

bool OBitmap::ShiftBy(float dx, float dy, float dz) {
    SaveGeometry();
    const bool moved = PixelMoved(absX + dx, absY + dy, absZ + dz);
    if (moved) SetVisible(false);
    OGraph::ShiftBy(dx, dy, dz);
    if (moved) SetVisible(true);
    return true;
}

bool OBitmap::SetSize(float newW, float newH, float newD) {
    const bool wasVisible = visible;
    SetVisible(false);
    OGraph::SetSize(newW, newH, newD);
    SetVisible(wasVisible);
    return true;
}

void OBitmap::RestoreGeometry() {
    const bool wasVisible = visible;
    SetVisible(false);
    OGraph::RestoreGeometry();
    SetVisible(wasVisible);
}

bool OBitmap::LoadImage(const cf::Image& image) {
    if (cloneCount > 0) return false;
    Clear();
    const cf::Image rgb = cf::To24Bits(image);
    if (rgb.width <= 0 || rgb.rows() == 0 ||
        rgb.pixels.size() < static_cast<std::size_t>(rgb.stride()) * rgb.rows())
        return false;

    ownInfo_ = std::make_unique<gw::graph::BitmapInfo>();
    gw::canvas::BitmapHeader& head = ownInfo_->header;
    head.width = rgb.width;
    head.height = rgb.height;
    head.bitCount = 24;
    head.sizeImage = rgb.stride() * rgb.rows();
    // Four spare bytes past the rows, as the blitter's word-wide loops may touch them.
    ownPixels_.assign(head.sizeImage + 4, 0);
    std::copy_n(rgb.pixels.begin(), head.sizeImage, ownPixels_.begin());

    info = ownInfo_.get();
    infoSize = kInfoSize;
    pixels = ownPixels_.data();
    stride = rgb.stride();
    w = savedW = static_cast<float>(rgb.width);
    h = savedH = static_cast<float>(rgb.rows());
    keyColour = rgb.key;
    KeepOpaqueRuns();
    return true;
}

void OBitmap::KeepOpaqueRuns() {
    auto runs = std::make_unique<gw::canvas::OpaqueRuns>();
    if (!gw::canvas::MakeOpaqueRuns(info->header, pixels, stride, keyColour, *runs)) return;
    ownRuns_ = std::move(runs);
    opaqueRuns = ownRuns_.get();
}

bool OBitmap::LoadStream(std::istream& stream, std::int32_t size) {
    if (cloneCount > 0) return false;
    Clear();
    if (size <= static_cast<std::int32_t>(cf::kImageHeadSize)) return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadBytes(stream, cf::kImageHeadSize, bytes)) return false;
    // The rows that the head announces; a bad geometry needs none and is refused by the record reader.
    const auto width = static_cast<std::int32_t>(LE32(&bytes[0]));
    const auto height = static_cast<std::int32_t>(LE32(&bytes[4]));
    const std::int64_t bits = bytes[12] + bytes[13] + bytes[14];
    std::uint64_t need = 0;
    if (width > 0 && height != 0 && bits > 0)
        need = static_cast<std::uint64_t>((static_cast<std::int64_t>(width) * bits + 31) / 32 * 4) *
               static_cast<std::uint64_t>(std::llabs(static_cast<long long>(height)));
    if (!ReadBytes(stream, need, bytes)) return false;
    cf::Image image;
    std::string why;
    if (!cf::ReadImageRecord(bytes, static_cast<std::uint32_t>(size), image, why)) return false;
    return LoadImage(image);
}

bool OBitmap::LoadFile(const char* path) {
    if (cloneCount > 0) return false;
    Clear();
    const std::string resolved = gw::graph::ResolveDataPath(path);
    if (resolved.empty()) return false;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!cf::ReadFileBytes(resolved, bytes, why)) return false;
    cf::BitmapFile file;
    if (!cf::ReadBitmapFile(bytes, file, why)) return false;
    // Without a key in the file (1 and 4 bits) the key colour stays what it was.
    return LoadImage(cf::BitmapToImage(file, keyColour));
}

void OBitmap::MakeBlank(float newW, float newH) {
    if (cloneCount > 0) return;
    Clear();
    const auto width = static_cast<std::int32_t>(std::clamp(std::trunc(newW), 0.0f, kMaxBlankSide));
    const auto height = static_cast<std::int32_t>(std::clamp(std::trunc(newH), 0.0f, kMaxBlankSide));
    ownInfo_ = std::make_unique<gw::graph::BitmapInfo>();
    gw::canvas::BitmapHeader& head = ownInfo_->header;
    head.width = width;
    head.height = height;
    head.bitCount = 24;
    stride = static_cast<std::uint32_t>((width * 24 + 31) / 32 * 4);
    head.sizeImage = stride * static_cast<std::uint32_t>(height);
    ownPixels_.assign(head.sizeImage + 4, 0);
    info = ownInfo_.get();
    infoSize = kInfoSize;
    pixels = ownPixels_.data();
    w = savedW = static_cast<float>(width);
    h = savedH = static_cast<float>(height);
    keyColour = 0;
}

void OBitmap::Draw(ORECT* clip) {
    if (!visible || window == nullptr || pixels == nullptr || info == nullptr) return;
    OGraph::Draw(clip);
    // Whole sizes held far above any image and far below an overflow of the sums below (0 for sizes that
    // are not numbers).
    static constexpr float kMaxSide = 1 << 29;
    const auto whole = [](float size) {
        return size >= 1 ? static_cast<int>(std::min(std::trunc(size), kMaxSide)) : 0;
    };
    const int wholeW = whole(w), wholeH = whole(h);
    const int ownLeft = gw::canvas::PixelRound(absX), ownTop = gw::canvas::PixelRound(absY);
    const int ownRight = ownLeft + wholeW, ownBottom = ownTop + wholeH;
    int left = ownLeft, top = ownTop, right = ownRight, bottom = ownBottom;
    if (clip != nullptr) {
        left = gw::canvas::PixelRound(clip->left);
        top = gw::canvas::PixelRound(clip->top);
        right = gw::canvas::PixelRound(clip->right);
        bottom = gw::canvas::PixelRound(clip->bottom);
    }
    // A clip without bounds spans the whole pixel range, whose width does not fit an int.
    const long long clipW = static_cast<long long>(right) - left,
                    clipH = static_cast<long long>(bottom) - top;
    if (clipW <= 0 || clipH <= 0) return;
    const long long srcX = static_cast<long long>(left) - ownLeft,
                    srcY = static_cast<long long>(top) - ownTop;
    if (srcX >= wholeW || srcY >= wholeH) return;  // the clip lies past the bitmap
    const int dw = static_cast<int>(std::min<long long>(clipW, wholeW));
    const int dh = static_cast<int>(std::min<long long>(clipH, wholeH));
    DrawBitmap(window, info->header, pixels, keyColour, transparency, left, top, dw, dh,
               static_cast<int>(srcX), static_cast<int>(srcY), dw, dh, opaqueRuns);
}

void OBitmap::SetVisible(bool v) {
    if (v == visible) return;
    visible = v;
    ORECT r = BitmapBox(*this);
    PostRegion(this, v ? kShow : kHide, &r);
}

void OBitmap::SetTransparency(std::uint32_t level) {
    transparency = level;
    if (!visible) return;
    ORECT r = BitmapBox(*this);
    PostRegion(this, kShow, &r);
}

// ---- OText ------------------------------------------------------------------------------------------

OText::OText(const char* initial) {
    SetText(initial);
    autoSize = true;
}

void OText::Clear() {
    text.clear();
    textWidth = 0;
    textHeight = 0;
}

void OText::SetText(const char* newText) {
    const bool wasVisible = visible;
    if (wasVisible) SetVisible(false);
    Clear();
    text = newText != nullptr ? newText : "";
    Measure();
    if (autoSize) SetSize(textWidth, textHeight, 0);
    if (wasVisible) SetVisible(true);
}

void OText::Measure() {
    if (window != nullptr) {
        // Once the kept widths have proved to add up for this window and style, they give the width of a
        // text one edit away from the last without measuring it all again, which would make every keystroke
        // in a long text cost its whole length. Other texts are measured as a whole, as before.
        if (additive_ && keptWindow_ == window && std::memcmp(&keptStyle_, &style, sizeof style) == 0) {
            const std::vector<float>& widths = PrefixWidths();
            if (additive_ && !text.empty() && keptText_.size() == text.size()) {
                textWidth = widths.back();
                textHeight = height_;
                return;
            }
        }
        textWidth = static_cast<float>(TextWidth(window, text.c_str(), style));
        textHeight = static_cast<float>(TextHeight(window, text.c_str(), style));
    } else {
        textWidth = w;
        textHeight = h;
    }
}

void OText::SetWindow(gw::canvas::Canvas* newWindow) {
    OGraph::SetWindow(newWindow);
    Measure();
    if (autoSize) SetSize(textWidth, textHeight, 0);
    Align();
    // A hidden text posts nothing: a show from it would enter the display list with a rectangle that
    // its later show could not replace.
    if (window != nullptr && visible) {
        ORECT r = BitmapBox(*this);
        PostRegion(this, kShow, &r);
    }
}

bool OText::SetSize(float newW, float newH, float newD) {
    if (autoSize) {
        newW = textWidth;
        newH = textHeight;
    }
    return OBitmap::SetSize(newW, newH, newD);
}

void OText::Draw(ORECT* clip) {
    if (!visible || window == nullptr) return;
    OGraph::Draw(clip);
    const ORECT area = clip != nullptr ? *clip : BitmapBox(*this);
    if (text.empty() || firstVisible < 0 || Length() <= firstVisible) return;
    // At the rounded position, as the move rule compares rounded positions: a sub-pixel move that posts
    // nothing must not change where the text is drawn.
    DrawText(window, text.c_str() + firstVisible, style, gw::canvas::PixelRound(absX),
             gw::canvas::PixelRound(absY), area);
}

OGraph* OText::Clone() {
    auto* copy = new OText;
    copy->InitClone(this);
    copy->autoSize = autoSize;
    copy->style = style;
    copy->SetText(text.c_str());
    return copy;
}

namespace {

// How many of the first `n` bytes of a and b agree; whole blocks are compared at once, as the texts of
// a name field may be long.
std::size_t SameStart(const char* a, const char* b, std::size_t n) {
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// How many of the last `n` bytes before aEnd and bEnd agree.
std::size_t SameEnd(const char* aEnd, const char* bEnd, std::size_t n) {
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    while (i + kBlock <= n && std::memcmp(aEnd - i - kBlock, bEnd - i - kBlock, kBlock) == 0) i += kBlock;
    while (i < n && aEnd[-1 - static_cast<std::ptrdiff_t>(i)] == bEnd[-1 - static_cast<std::ptrdiff_t>(i)])
        ++i;
    return i;
}

}  // namespace

const std::vector<float>& OText::PrefixWidths() const {
    if (keptWindow_ != window || std::memcmp(&keptStyle_, &style, sizeof style) != 0) {
        keptWindow_ = window;
        keptStyle_ = style;
        keptText_.clear();
        widths_.assign(1, 0.0f);
        advances_.fill(-1);
        additive_ = false;
    }
    if (keptText_.size() == text.size() && keptText_ == text) return widths_;
    // The prefixes before the first changed character keep their widths; the others are the sums of the
    // characters' advances, each measured once. An edit near the end of a long text costs a few steps.
    const std::size_t common = std::min(keptText_.size(), text.size());
    const std::size_t unchanged = SameStart(keptText_.data(), text.data(), common);
    const std::size_t sameEnd =
        SameEnd(keptText_.data() + keptText_.size(), text.data() + text.size(), common - unchanged);
    // One character typed, deleted or replaced.
    const bool oneEdit =
        unchanged + sameEnd + 1 >= std::max(keptText_.size(), text.size()) && !keptText_.empty();
    widths_.resize(text.size() + 1);
    for (std::size_t k = unchanged; k < text.size(); ++k) widths_[k + 1] = widths_[k] + Advance(text[k]);
    keptText_ = text;
    if (oneEdit && additive_) return widths_;
    // Every backend measures a text as the sum of its characters' advances; a text that is not only one
    // edit away from the last is measured as a whole to confirm it. Where the sum differs, the prefixes
    // are measured one by one, and so is every later text of this window and style.
    if (text.empty()) return widths_;
    const float measured = static_cast<float>(TextWidth(window, text.c_str(), style));
    additive_ = widths_.back() == measured;
    if (additive_) {
        height_ = static_cast<float>(TextHeight(window, text.c_str(), style));
    } else {
        for (std::size_t n = 1; n <= text.size(); ++n)
            widths_[n] = static_cast<float>(TextWidth(window, text.substr(0, n).c_str(), style));
        keptText_.clear();  // measured again at the next question
    }
    return widths_;
}

float OText::Advance(char c) const {
    int& known = advances_[static_cast<unsigned char>(c)];
    if (known < 0) {
        const char one[2] = {c, '\0'};
        known = TextWidth(window, one, style);
    }
    return static_cast<float>(known);
}

ORECT OText::CharBox(int i) const {
    if (window == nullptr || text.empty() || i < 0) return ORECT{0, 0, 0, h};
    const std::vector<float>& widths = PrefixWidths();
    const int length = Length();
    const float origin = widths[static_cast<std::size_t>(std::clamp(firstVisible, 0, length))];
    if (i >= length) return ORECT{widths.back() - origin, 0, widths.back() - origin, h};
    return ORECT{widths[i] - origin, 0, widths[i + 1] - origin, h};
}

int OText::CharAt(float x) const {
    if (window == nullptr || x < 0 || text.empty()) return 0;
    const std::vector<float>& widths = PrefixWidths();
    const int length = Length();
    const int first = std::clamp(firstVisible, 0, length);
    const float origin = widths[first];
    for (int i = first; i < length; ++i)
        if (widths[i] - origin <= x && x < widths[i + 1] - origin) return i;
    return length;
}

int OText::LastVisible() const {
    if (window == nullptr || text.empty()) return 0;
    const std::vector<float>& widths = PrefixWidths();
    const int length = Length();
    const int first = std::clamp(firstVisible, 0, length);
    const float origin = widths[first];
    // The widths never decrease, so the last character that ends inside the width is found by halving.
    int lo = first, hi = length;  // the answer lies in [lo, hi): characters before lo end inside
    if (first >= length || !(widths[first + 1] - origin < w)) return 0;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (widths[mid + 1] - origin < w)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void OText::SetFirstVisible(int n) {
    if (window == nullptr || n < 0 || n >= Length() || n == firstVisible) return;
    const bool wasVisible = visible;
    if (wasVisible) SetVisible(false);
    firstVisible = n;
    if (wasVisible) SetVisible(true);
}
