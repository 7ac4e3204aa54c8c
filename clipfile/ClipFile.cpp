// Byte-level reading and writing of clip files, image records and bitmap files, all little-endian and
// bounds-checked.
#include "ClipFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "fileread/FileRead.h"

namespace gw::clipfile {
namespace {

// The same bits as another type of the same size (a copy through memory, which every C++ library of
// the supported toolchains has, where std::bit_cast is not in all of them yet).
template <class To, class From>
To BitCast(const From& from) {
    // A size mismatch must stop the build, because the copy below moves sizeof(To) bytes: a larger
    // To would read past the end of from, and a smaller one would silently lose bits.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Explicit little-endian reads from a span; the caller checks the bounds first.
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    // The bytes are promoted to int before the shift and the cast narrows the result again, so
    // bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
// Each byte is made unsigned 32-bit before it is shifted; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint64_t U64(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint64_t>(U32(d, at)) | (static_cast<std::uint64_t>(U32(d, at + 4)) << 32);
}
// Reinterprets the 16 bits as signed, so FF FF reads as -1; ReadClip relies on this to recognise
// and refuse a negative image index.
std::int16_t I16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::int16_t>(U16(d, at));
}
std::int32_t I32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::int32_t>(U32(d, at));
}
// The stored bits are reinterpreted, not converted as a number: 0x41F00000 becomes 30.0f.
float F32(std::span<const std::uint8_t> d, std::size_t at) { return BitCast<float>(U32(d, at)); }
double F64(std::span<const std::uint8_t> d, std::size_t at) { return BitCast<double>(U64(d, at)); }

// Little-endian appends.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}
void PutF32(std::vector<std::uint8_t>& out, float v) { Put32(out, BitCast<std::uint32_t>(v)); }
void PutF64(std::vector<std::uint8_t>& out, double v) { Put64(out, BitCast<std::uint64_t>(v)); }
// Overwrites four bytes that are already in the vector and never grows it, so at + 4 must not
// exceed out.size(). WriteClip reserves the place with a zero first.
void Patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes per row of `width` pixels of `bits` bits, padded to 4 bytes; computed in 64 bits so that no
// width or depth can overflow it.
std::uint64_t StrideOf(std::int64_t width, std::int64_t bits) {
    // Rounds the bits up to whole 32-bit words, then counts 4 bytes per word. For 3 pixels of 24
    // bits: (72 + 31) / 32 = 3 words, so 12 bytes, of which 9 hold pixels and 3 are padding.
    return static_cast<std::uint64_t>((width * bits + 31) / 32 * 4);
}

// Absolute value of a stored height without overflowing at INT32_MIN.
std::uint64_t RowsOf(std::int32_t height) {
    return height < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(height))
                      : static_cast<std::uint64_t>(height);
}

// Always returns false, so that a reader can store the reason and leave in one return statement.
bool Fail(std::string& reason, std::string text) {
    reason = std::move(text);
    return false;
}

// Largest frame coordinate accepted, far beyond any window yet exact in float.
constexpr double kMaxPosition = 1e7;

// These are the depths that the pixel loop Blit can draw; an image of another depth is refused
// when it is read.
bool DrawableDepth(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

std::uint32_t Image::rows() const { return static_cast<std::uint32_t>(RowsOf(height)); }

// Gives 0 when there is no width, and also when the row size does not fit 32 bits, rather than a
// truncated size that would address the wrong bytes.
std::uint32_t Image::stride() const {
    if (width <= 0) return 0;
    const std::uint64_t s = StrideOf(width, bits());
    return s > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(s);
}

// Coordinates count from the top-left corner whichever way the rows are stored. A position outside
// the image, or one whose bytes the buffer does not hold, reads as 0, which is also a valid pixel
// value, so the result alone does not tell the two apart.
std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || static_cast<std::uint32_t>(y) >= rows()) return 0;
    // A positive height means the bottom row comes first in memory: with height 3, y = 0 is memory
    // row 2. With a negative height y is the memory row itself.
    const std::uint32_t row =
        height > 0 ? rows() - 1 - static_cast<std::uint32_t>(y) : static_cast<std::uint32_t>(y);
    // Rounds up to whole bytes, so a 15-bit pixel takes 2 bytes, just as a 16-bit one does.
    const int bytes = (bits() + 7) / 8;
    const std::size_t at = static_cast<std::size_t>(row) * stride() + static_cast<std::size_t>(x) * bytes;
    // The dimensions alone do not prove that the buffer is filled, since the fields can be set
    // independently of the pixels.
    if (at + bytes > pixels.size()) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(pixels[at + i]) << (8 * i);
    return v;
}

// Must address bytes exactly as pixel() does, because the conversions below read with one and
// write with the other. Positions outside the image or its buffer are ignored.
void Image::setPixel(int x, int y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width || static_cast<std::uint32_t>(y) >= rows()) return;
    const std::uint32_t row =
        height > 0 ? rows() - 1 - static_cast<std::uint32_t>(y) : static_cast<std::uint32_t>(y);
    const int bytes = (bits() + 7) / 8;
    const std::size_t at = static_cast<std::size_t>(row) * stride() + static_cast<std::size_t>(x) * bytes;
    if (at + bytes > pixels.size()) return;
    // Stores the low bytes first and drops whatever lies above the pixel's size: a 24-bit pixel
    // takes only the low three bytes of value.
    for (int i = 0; i < bytes; ++i) pixels[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Negative sizes become 0, so the result has non-negative height and bottom-up rows. Callers that
// need top-down rows negate the height afterwards; the number of rows, and so the buffer size,
// stays the same. All bytes start at 0, padding included.
Image Image::Make24(std::int32_t w, std::int32_t h, std::uint32_t key) {
    Image image;
    image.width = w < 0 ? 0 : w;
    image.height = h < 0 ? 0 : h;
    image.key = key;
    image.pixels.assign(static_cast<std::size_t>(image.stride()) * image.rows(), 0);
    return image;
}

std::uint32_t ToRgb24(int bits, std::uint32_t value) {
    // Widens an n-bit channel to 8 bits, repeating the high bits so that full intensity stays 255.
    auto widen = [](std::uint32_t c, int n) {
        // For 5 bits this is c << 3 | c >> 2: 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
        // For 6 bits it is c << 2 | c >> 4: 63 gives 252 | 3 = 255. The right shift 2n - 8 needs n
        // to be at least 4.
        return static_cast<std::uint32_t>((c << (8 - n)) | (c >> (2 * n - 8)));
    };
    switch (bits) {
        case 15:
            return widen((value >> 10) & 31, 5) << 16 | widen((value >> 5) & 31, 5) << 8 |
                   widen(value & 31, 5);
        case 16:
            return widen((value >> 11) & 31, 5) << 16 | widen((value >> 5) & 63, 6) << 8 |
                   widen(value & 31, 5);
        default:
            // Pixels of 24 and 32 bits already have 8 bits per channel; only the unused top byte
            // of a 32-bit value has to go.
            return value & 0xFFFFFF;
    }
}

bool IsKey(const Image& image, std::uint32_t value) {
    const int bits = image.bits();
    // Two-byte pixels are compared whole; for the other depths the top byte is left out on both
    // sides, so a 32-bit pixel matches whatever its fourth byte holds.
    if (bits == 15 || bits == 16) return value == image.key;
    return (value & 0xFFFFFF) == (image.key & 0xFFFFFF);
}

int Clip::FrameRate() const {
    if (!(rate > 0)) return 0;  // negative and not-a-number
    // The largest int is not exact in float and rounds up to 2147483648, so the comparison must be
    // >=. Converting a float that large to int would be undefined.
    if (rate >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    // Drops the fraction: 29.97 gives 29, and a rate between 0 and 1 gives 0, the same result as
    // no rate at all.
    return static_cast<int>(rate);
}

// data starts at the record and may run on past it to the end of the file. recordSize serves only
// to refuse records with no room for pixels; how much is read follows from the dimensions in the
// head. On failure out is left empty.
bool ReadImageRecord(std::span<const std::uint8_t> data, std::uint32_t recordSize, Image& out,
                     std::string& reason) {
    out = Image{};
    if (recordSize <= kImageHeadSize)
        return Fail(reason, "image record of " + std::to_string(recordSize) + " bytes is too small");
    if (data.size() < kImageHeadSize) return Fail(reason, "image record head runs past the end of the file");
    Image image;
    image.width = I32(data, 0);
    image.height = I32(data, 4);
    image.key = U32(data, 8);
    image.channels[0] = data[12];
    image.channels[1] = data[13];
    image.channels[2] = data[14];
    if (image.width <= 0 || image.height == 0)
        return Fail(reason, "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                                " pixels is empty");
    // Has to come before the size computation: with at most 32 bits per pixel the largest possible
    // product, (2^33 - 4) * 2^31 bytes, still fits in 64 bits.
    if (!DrawableDepth(image.bits()))
        return Fail(reason, "image depth of " + std::to_string(image.bits()) + " bits is not supported");
    const std::uint64_t bytes = StrideOf(image.width, image.bits()) * RowsOf(image.height);
    // The head check above keeps this subtraction from wrapping around. It also means that no
    // memory is allocated for dimensions the file cannot back with bytes.
    if (bytes > data.size() - kImageHeadSize)
        return Fail(reason, "image pixel rows run past the end of the file");
    image.pixels.assign(data.begin() + kImageHeadSize,
                        data.begin() + kImageHeadSize + static_cast<std::ptrdiff_t>(bytes));
    out = std::move(image);
    return true;
}

// Checks the header, then the table's extent, then reads the images and lastly the frames, because
// each frame is checked against the images already loaded. The result is built in a local clip and
// moved out at the end, so a failure at any point leaves out empty.
bool ReadClip(std::span<const std::uint8_t> data, Clip& out, std::string& reason) {
    out = Clip{};
    if (data.size() < kHeaderSize) return Fail(reason, "file is shorter than the 32-byte clip header");
    if (U32(data, 0) != kClipMark) return Fail(reason, "not a clip file (wrong format mark)");
    const std::uint32_t tableSize = U32(data, 8);
    const float rate = F32(data, 20);
    const std::int32_t imageCount = I32(data, 24);
    const std::int32_t frameCount = I32(data, 28);
    // The shortest-file check above guarantees that the subtraction cannot wrap. From here on,
    // entries and frames are read through the table span, while image offsets count from the start
    // of the file.
    if (tableSize > data.size() - kHeaderSize) return Fail(reason, "table runs past the end of the file");
    if (imageCount < 0) return Fail(reason, "negative image count");
    if (frameCount < 0) return Fail(reason, "negative frame count");
    const auto table = data.subspan(kHeaderSize, tableSize);
    // The product is taken in 64 bits, as a count near 2^31 times the entry size would overflow 32
    // bits and slip under the table size.
    const std::uint64_t entriesSize = static_cast<std::uint64_t>(imageCount) * kEntrySize;
    // Every frame record takes at least its 32-byte head, so both counts are bounded by the table.
    if (entriesSize + static_cast<std::uint64_t>(frameCount) * kFrameHeadSize > tableSize)
        return Fail(reason, "table is shorter than its image entries and frame records");

    Clip clip;
    clip.rate = rate;
    for (std::int32_t i = 0; i < imageCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * kEntrySize;
        // Entries of other types are skipped and take no image number. With entry types image,
        // other, image, a frame naming image 1 therefore means the third entry.
        if (U16(table, at + 8) != kImageEntryType) continue;
        const std::uint32_t offset = U32(table, at);
        const std::uint32_t size = U32(table, at + 4);
        // subspan needs an offset within the data. An offset equal to the size passes here and
        // gives an empty span, which ReadImageRecord then refuses for its missing head.
        if (offset > data.size())
            return Fail(reason, "image entry " + std::to_string(i) + " points past the end of the file");
        Image image;
        std::string why;
        if (!ReadImageRecord(data.subspan(offset), size, image, why))
            return Fail(reason, "image entry " + std::to_string(i) + ": " + why);
        clip.images.push_back(std::move(image));
    }

    // Frame records vary in length, so at walks through them. It never exceeds table.size(): the
    // start was checked above and each later step is checked before it is taken, which keeps the
    // subtractions below from wrapping.
    std::size_t at = static_cast<std::size_t>(entriesSize);
    for (std::int32_t i = 0; i < frameCount; ++i) {
        if (table.size() - at < kFrameHeadSize)
            return Fail(reason, "frame record " + std::to_string(i) + " runs past the table");
        Frame frame;
        // The range check on these values is written as a negated <=, so that a not-a-number, for
        // which every such comparison is false, is refused too.
        frame.x = F64(table, at);
        frame.y = F64(table, at + 8);
        frame.z = F64(table, at + 16);
        frame.image = I16(table, at + 24);
        // Positions become float window coordinates and then whole pixels; keep them where both hold.
        for (const double v : {frame.x, frame.y, frame.z})
            if (!(std::fabs(v) <= kMaxPosition))
                return Fail(reason, "frame record " + std::to_string(i) + " has a position out of range");
        const std::uint16_t commandCount = U16(table, at + 26);
        at += kFrameHeadSize;
        // Dividing the remaining bytes compares whole commands: with 10 bytes left, 2 commands fit
        // and a count of 3 is refused.
        if ((table.size() - at) / 4 < commandCount)
            return Fail(reason, "commands of frame record " + std::to_string(i) + " run past the table");
        // Every index that leaves this function names a loaded image. A clip with frames but no
        // images fails here as well, since no index is below 0 images.
        if (frame.image < 0 || static_cast<std::size_t>(frame.image) >= clip.images.size())
            return Fail(reason, "frame record " + std::to_string(i) + " names image " +
                                    std::to_string(frame.image) + " of " +
                                    std::to_string(clip.images.size()));
        frame.commands.reserve(commandCount);
        for (std::uint16_t c = 0; c < commandCount; ++c, at += 4) frame.commands.push_back(I32(table, at));
        clip.frames.push_back(std::move(frame));
    }
    out = std::move(clip);
    return true;
}

// Always writes 24-bit pixels, whatever the depth of the image. The height keeps its sign, so the
// order of the rows survives a write and a read.
std::vector<std::uint8_t> WriteImageRecord(const Image& image) {
    Image rgb = Image::Make24(image.width, static_cast<std::int32_t>(image.rows()), 0);
    rgb.height = image.height;  // same rows in the same order
    const bool convert = image.bits() != 24;
    // The key goes through the same conversion as the pixels, so that key pixels still equal it: a
    // 15-bit key of 0x7C1F becomes 0xFF00FF, as do the pixels holding that value.
    rgb.key = convert ? ToRgb24(image.bits(), image.key) : image.key;
    for (int y = 0; y < static_cast<int>(rgb.rows()); ++y)
        for (int x = 0; x < rgb.width; ++x) rgb.setPixel(x, y, ToRgb24(image.bits(), image.pixel(x, y)));

    std::vector<std::uint8_t> out;
    out.reserve(kImageHeadSize + rgb.pixels.size());
    Put32(out, static_cast<std::uint32_t>(rgb.width));
    Put32(out, static_cast<std::uint32_t>(rgb.height));
    Put32(out, rgb.key);
    // Three channel depths of 8 bits, the bytes ReadImageRecord reads at 12 to 14, then one byte
    // it does not read that fills the head up to 16.
    out.push_back(8);
    out.push_back(8);
    out.push_back(8);
    out.push_back(0);
    out.insert(out.end(), rgb.pixels.begin(), rgb.pixels.end());
    return out;
}

// Lays the file out as header, image entries, frame records and then image records. The table size
// covers only the entries and frames, and it must be known before them because it stands in the
// header.
std::vector<std::uint8_t> WriteClip(const Clip& clip) {
    std::size_t tableSize = clip.images.size() * kEntrySize;
    for (const Frame& f : clip.frames)
        tableSize += kFrameHeadSize + 4 * std::min<std::size_t>(f.commands.size(), 0xFFFF);

    std::vector<std::uint8_t> out;
    // The order of these appends fixes the offsets ReadClip uses: table size at 8, rate at 20,
    // image count at 24, frame count at 28. The zeros at 4, 12 and 16 are fields it does not read.
    Put32(out, kClipMark);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(tableSize));
    Put32(out, 0);
    Put32(out, 0);
    PutF32(out, clip.rate);
    Put32(out, static_cast<std::uint32_t>(clip.images.size()));
    Put32(out, static_cast<std::uint32_t>(clip.frames.size()));

    // Image entries are written with their offsets patched once the records' places are known.
    const std::size_t entriesAt = out.size();
    for (std::size_t i = 0; i < clip.images.size(); ++i) {
        Put32(out, 0);
        Put32(out, 0);
        Put16(out, kImageEntryType);
        Put16(out, 0);
    }
    for (const Frame& f : clip.frames) {
        // The count is stored in 16 bits, so commands past 65535 are dropped. The limit must match
        // the one in the table size above, or the stored size would disagree with the bytes
        // written.
        const std::size_t count = std::min<std::size_t>(f.commands.size(), 0xFFFF);
        PutF64(out, f.x);
        PutF64(out, f.y);
        PutF64(out, f.z);
        Put16(out, static_cast<std::uint16_t>(f.image));
        Put16(out, static_cast<std::uint16_t>(count));
        // Fills the frame head to 32 bytes: three 8-byte positions, two 16-bit numbers and these
        // four bytes, which ReadClip steps over.
        Put32(out, 0);
        for (std::size_t c = 0; c < count; ++c) Put32(out, static_cast<std::uint32_t>(f.commands[c]));
    }
    for (std::size_t i = 0; i < clip.images.size(); ++i) {
        const std::vector<std::uint8_t> record = WriteImageRecord(clip.images[i]);
        // Taken before the record is appended, out.size() is exactly where it will start. With one
        // image and one frame of two commands that is 32 + 12 + 32 + 8 = 84.
        Patch32(out, entriesAt + i * kEntrySize, static_cast<std::uint32_t>(out.size()));
        Patch32(out, entriesAt + i * kEntrySize + 4, static_cast<std::uint32_t>(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// Gives an empty image for a depth that cannot be drawn or a missing width. Otherwise the result
// has the same dimensions and row order, with the key converted along with the pixels.
Image To24Bits(const Image& image) {
    if (!DrawableDepth(image.bits()) || image.width <= 0) return Image{};
    Image rgb = Image::Make24(image.width, static_cast<std::int32_t>(image.rows()), 0);
    rgb.height = image.height;  // same rows in the same order
    rgb.key = image.bits() == 24 ? image.key & 0xFFFFFF : ToRgb24(image.bits(), image.key);
    if (image.bits() == 24) {
        // Both images have the same stride here, so the rows are copied in one piece, padding
        // included. If the source holds too few bytes nothing is copied and the pixels stay 0.
        if (image.pixels.size() >= rgb.pixels.size())
            std::copy_n(image.pixels.begin(), rgb.pixels.size(), rgb.pixels.begin());
        return rgb;
    }
    for (int y = 0; y < static_cast<int>(rgb.rows()); ++y)
        for (int x = 0; x < rgb.width; ++x) rgb.setPixel(x, y, ToRgb24(image.bits(), image.pixel(x, y)));
    return rgb;
}

namespace {

// One colour channel picked out by a bit mask and scaled to 8 bits.
std::uint32_t MaskedChannel(std::uint32_t value, std::uint32_t mask) {
    // Without this exit an empty mask would give a shift count of 32, which is undefined for a
    // 32-bit value.
    if (mask == 0) return 0;
    // The mask is measured by its lowest and highest set bits: 0x07E0 gives shift 5 and width 6.
    const int shift = std::countr_zero(mask);
    const int width = 32 - std::countl_zero(mask >> shift);
    const std::uint64_t c = (value & mask) >> shift;
    // A wider channel keeps its top 8 bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
    if (width >= 8) return static_cast<std::uint32_t>(c >> (width - 8)) & 0xFF;
    const std::uint64_t max = (1u << width) - 1;
    // Scales to 0..255, with half the divisor added to round to nearest. For 5 bits, 16 gives
    // (4080 + 15) / 31 = 132 and 31 gives 255.
    return static_cast<std::uint32_t>((c * 255 + max / 2) / max);
}

// Decodes one stored pixel value of a 16 or 32-bit bitmap file to 0x00RRGGBB.
std::uint32_t DecodeDirect(const BitmapFile& bmp, std::uint32_t value) {
    std::uint32_t r, g, b;
    if (bmp.compression == 3) {
        r = bmp.masks[0];
        g = bmp.masks[1];
        b = bmp.masks[2];
    } else if (bmp.bits == 16) {
        r = 0x7C00;
        g = 0x03E0;
        b = 0x001F;
    } else {
        r = 0xFF0000;
        g = 0x00FF00;
        b = 0x0000FF;
    }
    return MaskedChannel(value, r) << 16 | MaskedChannel(value, g) << 8 | MaskedChannel(value, b);
}

// The stored value of pixel x of memory row `row`.
std::uint32_t StoredValue(const BitmapFile& bmp, std::uint32_t row, int x) {
    // Nothing is checked here: row and x must lie within the bitmap and the buffer must hold all
    // its rows, which BitmapToImage establishes before its loop.
    const std::uint8_t* line = bmp.pixels.data() + static_cast<std::size_t>(row) * bmp.stride;
    switch (bmp.bits) {
        case 1:
            // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1, shifted
            // down by 5.
            return (line[x / 8] >> (7 - x % 8)) & 1;
        case 4:
            // The even pixel of each pair is in the high half of the byte: pixel 5 is the low half
            // of byte 2.
            return (line[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        case 8:
            return line[x];
        case 16:
            return static_cast<std::uint32_t>(line[2 * x] | line[2 * x + 1] << 8);
        case 24:
            return static_cast<std::uint32_t>(line[3 * x] | line[3 * x + 1] << 8 | line[3 * x + 2] << 16);
        default:
            return static_cast<std::uint32_t>(line[4 * x]) |
                   static_cast<std::uint32_t>(line[4 * x + 1]) << 8 |
                   static_cast<std::uint32_t>(line[4 * x + 2]) << 16 |
                   static_cast<std::uint32_t>(line[4 * x + 3]) << 24;
    }
}

std::uint32_t Colour(const BitmapFile& bmp, std::uint32_t value) {
    // An index beyond a short palette gives black instead of reading past its end. The fourth byte
    // of a palette entry is not part of the colour.
    if (bmp.bits <= 8) return value < bmp.palette.size() ? bmp.palette[value] & 0xFFFFFF : 0;
    if (bmp.bits == 24) return value;
    return DecodeDirect(bmp, value);
}

}  // namespace

Image BitmapToImage(const BitmapFile& bmp, std::uint32_t fallbackKey) {
    const std::uint64_t rows = RowsOf(bmp.height);
    // These tests carry the bounds for every StoredValue call below: each row is wide enough for
    // its pixels, and the buffer holds all the rows.
    if (bmp.width <= 0 || rows == 0 || bmp.pixels.size() < rows * bmp.stride ||
        bmp.stride < StrideOf(bmp.width, bmp.bits))
        return Image{};
    Image rgb = Image::Make24(bmp.width, static_cast<std::int32_t>(rows), 0);
    rgb.height = bmp.height;
    for (std::uint32_t row = 0; row < rows; ++row)
        for (int x = 0; x < bmp.width; ++x) {
            // Memory row `row` is the same memory row of the converted image (same order).
            const std::uint32_t y = bmp.height > 0 ? static_cast<std::uint32_t>(rows) - 1 - row : row;
            // setPixel turns y back into a memory row: with 4 bottom-up rows, row 0 becomes y = 3
            // and lands in memory row 4 - 1 - 3 = 0.
            rgb.setPixel(x, static_cast<int>(y), Colour(bmp, StoredValue(bmp, row, x)));
        }
    // The stored key is a raw pixel value, possibly a palette index, so it passes through the same
    // Colour step as the pixels to stay comparable with them.
    rgb.key = bmp.hasKey ? Colour(bmp, bmp.key) : fallbackKey & 0xFFFFFF;
    return rgb;
}

bool ReadBitmapFile(std::span<const std::uint8_t> data, BitmapFile& out, std::string& reason) {
    out = BitmapFile{};
    constexpr std::size_t kFileHeader = 14;
    if (data.size() < kFileHeader + 4) return Fail(reason, "file is shorter than a bitmap file header");
    if (data[0] != 'B' || data[1] != 'M') return Fail(reason, "not a bitmap file (no BM mark)");
    BitmapFile bmp;
    bmp.headerSize = U32(data, kFileHeader);
    // The fields read below reach up to byte 35 of this header, so the 40-byte minimum covers them
    // all.
    if (bmp.headerSize < 40)
        return Fail(reason,
                    "bitmap info header of " + std::to_string(bmp.headerSize) + " bytes is not supported");
    if (bmp.headerSize > data.size() - kFileHeader)
        return Fail(reason, "bitmap info header runs past the end of the file");
    const auto info = data.subspan(kFileHeader, bmp.headerSize);
    bmp.header.assign(info.begin(), info.end());
    bmp.width = I32(info, 4);
    bmp.height = I32(info, 8);
    bmp.bits = U16(info, 14);
    bmp.compression = U32(info, 16);
    std::uint32_t colours = U32(info, 32);
    if (bmp.width <= 0 || bmp.height == 0)
        return Fail(reason, "bitmap of " + std::to_string(bmp.width) + " x " + std::to_string(bmp.height) +
                                " pixels is empty");
    switch (bmp.bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return Fail(reason, "bitmap depth of " + std::to_string(bmp.bits) + " bits is not supported");
    }
    // Value 3 means that the file supplies its own channel masks, which is accepted only for
    // direct-colour pixels of 16 or 32 bits.
    const bool bitFields = bmp.compression == 3 && (bmp.bits == 16 || bmp.bits == 32);
    if (bmp.compression != 0 && !bitFields) return Fail(reason, "compressed bitmaps are not supported");

    std::size_t at = kFileHeader + bmp.headerSize;
    if (bitFields) {
        // A plain 40-byte header is followed by the three masks; larger headers hold them at the same place.
        const bool masksFollow = bmp.headerSize == 40;
        // maskAt counts from the start of whichever span is chosen: 14 + 40 = 54 in the file, or
        // 40 within the larger header, which must then have at least 40 + 12 = 52 bytes.
        const std::span<const std::uint8_t> from = masksFollow ? data : info;
        const std::size_t maskAt = masksFollow ? at : 40;
        if (masksFollow && data.size() - at < 12)
            return Fail(reason, "colour masks run past the end of the file");
        if (!masksFollow && bmp.headerSize < 52)
            return Fail(reason, "bitmap info header too short for its colour masks");
        for (int i = 0; i < 3; ++i) bmp.masks[i] = U32(from, maskAt + 4 * i);
        // Masks that follow the header push the colour table, or the pixels, 12 bytes further on;
        // masks inside the header are already counted in its size.
        if (masksFollow) at += 12;
    }
    // A count of 0 stands for the full table of the depth: 2, 16 or 256 entries.
    if (colours == 0 && bmp.bits <= 8) colours = 1u << bmp.bits;
    if (colours > 256)
        return Fail(reason, "colour table of " + std::to_string(colours) + " entries is too large");
    if ((data.size() - at) / 4 < colours) return Fail(reason, "colour table runs past the end of the file");
    for (std::uint32_t i = 0; i < colours; ++i, at += 4) bmp.palette.push_back(U32(data, at));

    const std::uint64_t stride = StrideOf(bmp.width, bmp.bits);
    const std::uint64_t bytes = stride * RowsOf(bmp.height);
    // The pixel rows follow the colour table directly; a stored image size smaller than the rows would
    // leave the blitter reading past the buffer, so the rows themselves are what must be present.
    if (bytes > data.size() - at) return Fail(reason, "bitmap pixel rows run past the end of the file");
    bmp.stride = static_cast<std::uint32_t>(stride);
    bmp.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                      data.begin() + static_cast<std::ptrdiff_t>(at + bytes));

    // The first stored pixel is the key colour.
    switch (bmp.bits) {
        case 8:
            // The first pixel in memory is the bottom-left one when the height is positive. The
            // buffer has at least one row of 4 bytes, so these reads stay inside it. Depths of 1
            // and 4 bits set no key here.
            bmp.key = bmp.pixels[0];
            bmp.hasKey = true;
            break;
        case 16:
            bmp.key = U16(bmp.pixels, 0);
            bmp.hasKey = true;
            break;
        case 24:
            bmp.key = bmp.pixels[0] | (bmp.pixels[1] << 8) | (bmp.pixels[2] << 16);
            bmp.hasKey = true;
            break;
        case 32:
            bmp.key = U32(bmp.pixels, 0);
            bmp.hasKey = true;
            break;
        default:
            break;
    }
    out = std::move(bmp);
    return true;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& reason) {
    return fileread::ReadRegularFile(path, fileread::kMaxDataFileSize, out, &reason);
}

bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason) {
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    if (!outFile) return Fail(reason, "cannot create " + path);
    outFile.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails only at that point, on a full disk
    // for instance, is still caught by the test after it.
    outFile.close();
    if (!outFile) return Fail(reason, "cannot write " + path);
    return true;
}

bool ReadClipFile(const std::string& path, Clip& out, std::string& reason) {
    // Cleared here as well as in ReadClip, because a failed file read returns before ReadClip is
    // reached and would leave the old clip in out.
    out = Clip{};
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, reason)) return false;
    return ReadClip(bytes, out, reason);
}

bool WriteClipFile(const std::string& path, const Clip& clip, std::string& reason) {
    // The whole file is built in memory before the path is opened, since opening it truncates what
    // was there.
    const std::vector<std::uint8_t> bytes = WriteClip(clip);
    return WriteFileBytes(path, bytes, reason);
}

}  // namespace gw::clipfile
