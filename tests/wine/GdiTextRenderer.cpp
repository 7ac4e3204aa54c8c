// The shared text interface (platform/text/Text.h) over GDI, so that the headless backend, and
// with it the engine, object, control and play tests, runs in Windows builds, which have no FreeType.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/text/Text.h"

namespace gw::text {
namespace {

// Every face of a fixed renderer is this one standard face, so that metrics do not depend on the
// face names in the styles.
constexpr const char kFixedFace[] = "Arial";

// A face or text may arrive with bytes after a terminating NUL, which are cut off here:
// "Arial\0xyz" becomes "Arial". The result is a view into the caller's storage, valid only as long
// as that storage is.
std::string_view UpToNul(std::string_view s) {
    const auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// GDI takes lengths as int, so the size is capped at the largest int before the cast and cannot
// turn negative.
int LengthOf(std::string_view text) {
    return static_cast<int>(std::min<std::size_t>(UpToNul(text).size(), 0x7FFFFFFF));
}

int Clamped(std::int32_t v) { return std::clamp(v, -1024, 1024); }

// The caller owns the returned font and must pass it to DeleteObject. A negative height asks GDI
// for a character height and a positive one for a cell height, so the sign is kept; 0 is replaced
// by -16.
HFONT MakeFont(const FontStyle& style, const std::string& face) {
    const int height = style.height == 0 ? -16 : Clamped(style.height);
    // Clamping comes before abs because the smallest int32 has no positive counterpart: it becomes
    // -1024 and then 1024. A width of 0 stays 0, which lets GDI choose the width from the font's
    // aspect ratio.
    const int width = std::min(std::abs(Clamped(style.width)), 1024);
    return CreateFontA(height, width, 0, 0, style.weight, style.italic, style.underline, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
}

}  // namespace

struct Renderer::Impl {
    FontSource source = FontSource::Fixed;
    // Guards dc, whose selected objects Measure and Draw change. Impl does not lock; the public
    // Renderer methods take it first.
    CRITICAL_SECTION mutex;
    HDC dc = nullptr;  // a memory drawing context for measuring

    Impl() {
        InitializeCriticalSection(&mutex);
        dc = CreateCompatibleDC(nullptr);
    }
    ~Impl() {
        if (dc) DeleteDC(dc);
        DeleteCriticalSection(&mutex);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    std::string FaceOf(const FontStyle& style) const {
        if (source == FontSource::Fixed) return kFixedFace;
        const std::string_view face = UpToNul(style.face);
        return face.empty() ? std::string(kFixedFace) : std::string(face);
    }

    // Yields a zero extent if there is no dc or font. Empty text has width 0 but still the height
    // of a line.
    Extent Measure(const FontStyle& style, std::string_view text) {
        Extent extent;
        const HFONT font = dc ? MakeFont(style, FaceOf(style)) : nullptr;
        if (!font) return extent;
        const HGDIOBJ previous = SelectObject(dc, font);
        SIZE size{};
        TEXTMETRICA metrics{};
        const int length = LengthOf(text);
        if (length > 0 && GetTextExtentPoint32A(dc, text.data(), length, &size)) extent.width = size.cx;
        if (GetTextMetricsA(dc, &metrics)) extent.height = metrics.tmHeight;
        // A font must not be deleted while selected into a drawing context, so the previous one
        // goes back first.
        SelectObject(dc, previous);
        DeleteObject(font);
        return extent;
    }

    // Text is drawn into a DIB section as large as the area it may touch, over a copy of the target's
    // pixels there, and the area is copied back.
    void Draw(const FontStyle& style, std::string_view text, int x, int y, const Target& target,
              const Clip& clip) {
        const int length = LengthOf(text);
        if (length == 0 || !target.pixels || target.width <= 0 || target.height <= 0) return;
        const Extent box = Measure(style, text);
        // The area is the text box cut to both the clip and the target. With x = -5, a box 30 wide
        // and a clip and target from 0 to 100, left is 0 and right is 25, so 25 columns are
        // copied. A failed measurement gives an empty box, and Draw ends below before it uses dc.
        const int left = std::max({0, clip.left, x});
        const int top = std::max({0, clip.top, y});
        const int right = std::min({target.width, clip.right, x + box.width});
        const int bottom = std::min({target.height, clip.bottom, y + box.height});
        if (left >= right || top >= bottom) return;
        const int w = right - left, h = bottom - top;

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HFONT font = bitmap ? MakeFont(style, FaceOf(style)) : nullptr;
        if (!bitmap || !font || !bits) {
            if (bitmap) DeleteObject(bitmap);
            return;
        }
        // DIB rows are padded to a multiple of 4 bytes. For w = 5, 120 bits round up to 128,
        // giving 16 bytes for 15 bytes of pixels.
        const std::size_t stride = static_cast<std::size_t>(((24 * w + 31) & ~31) / 8);
        auto* scratch = static_cast<std::uint8_t*>(bits);
        // Finds the target pixel at column left of row ty, counted from the top. In a bottom-up
        // target 100 rows high, row 0 is memory row 99. The scratch bitmap is always top-down, so
        // both copies go through this.
        auto row = [&](int ty) {
            const int memoryRow = target.bottom_up ? target.height - 1 - ty : ty;
            return target.pixels + static_cast<std::size_t>(memoryRow) * target.stride +
                   3 * static_cast<std::size_t>(left);
        };
        // The background has to be there before the text: the transparent mode leaves the pixels
        // between glyphs as they are, and smoothed edges blend with what lies beneath.
        for (int r = 0; r < h; ++r)
            std::memcpy(scratch + r * stride, row(top + r), 3 * static_cast<std::size_t>(w));

        const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
        const HGDIOBJ previousFont = SelectObject(dc, font);
        SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        SetBkMode(dc, TRANSPARENT);
        // The mask clears the top byte, which a COLORREF uses to select palette forms instead of a
        // plain colour.
        SetTextColor(dc, static_cast<COLORREF>(style.colour & 0xFFFFFF));
        // The position is relative to the scratch bitmap. In the example of x = -5 and left = 0
        // the text starts at -5, so its first five columns fall outside.
        TextOutA(dc, x - left, y - top, text.data(), length);
        // GDI may batch drawing calls; they must be finished before the bits are read directly.
        GdiFlush();
        SelectObject(dc, previousFont);
        SelectObject(dc, previousBitmap);
        DeleteObject(font);

        // The copy back has to precede deleting the bitmap, which frees the memory behind scratch.
        for (int r = 0; r < h; ++r)
            std::memcpy(row(top + r), scratch + r * stride, 3 * static_cast<std::size_t>(w));
        DeleteObject(bitmap);
    }
};

namespace {

// Holds the critical section for a scope, so that every return path of the guarded call releases
// it.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION& m) : m_(m) { EnterCriticalSection(&m_); }
    ~Locked() { LeaveCriticalSection(&m_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& m_;
};

}  // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateFixed(std::string /*font_file: a build-machine path*/) {
    auto impl = std::make_unique<Impl>();
    impl->source = FontSource::Fixed;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::CreateSystem() {
    auto impl = std::make_unique<Impl>();
    impl->source = FontSource::System;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// Read without the lock, since source is set by the factories before the Renderer exists and not
// changed afterwards.
FontSource Renderer::Source() const { return impl_->source; }

Extent Renderer::Measure(const FontStyle& style, std::string_view text) {
    Locked lock(impl_->mutex);
    return impl_->Measure(style, text);
}

void Renderer::Draw(const FontStyle& style, std::string_view text, int x, int y, const Target& target,
                    const Clip& clip) {
    Locked lock(impl_->mutex);
    impl_->Draw(style, text, x, y, target, clip);
}

// GDI resolves faces itself; the face name stands for the file.
std::string Renderer::FontFile(const FontStyle& style) { return impl_->FaceOf(style); }
bool Renderer::SynthesisesBold(const FontStyle&) { return false; }
bool Renderer::SynthesisesItalic(const FontStyle&) { return false; }

// Names are compared in lower case, but one without a substitute is returned in its original
// spelling, up to the NUL.
std::string SubstituteFamily(std::string_view face) {
    std::string lower(UpToNul(face));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "arial") return "Liberation Sans";
    if (lower == "times new roman") return "Liberation Serif";
    if (lower == "courier new") return "Liberation Mono";
    if (lower == "comic sans ms") return "Comic Neue";
    if (lower.empty() || lower == "ms sans serif" || lower == "system") return "sans-serif";
    return std::string(UpToNul(face));
}

// Only 0x80 to 0x9F differ from Latin-1 and need the table: 0x93 is entry 19, U+201C. Other bytes
// are their own code points.
char32_t Cp1252ToUnicode(unsigned char byte) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

}  // namespace gw::text
