// Reader and writer of clip files (".clp") and of the bitmap formats they and OBitmap read, without any
// engine dependency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gw::clipfile {

// Header mark of every clip file.
inline constexpr std::uint32_t kClipMark = 0x89;
// Size of the clip file header, of an image table entry, of a frame record head and of an image record head.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kEntrySize = 12;
inline constexpr std::size_t kFrameHeadSize = 32;
inline constexpr std::size_t kImageHeadSize = 16;
// Table entries of this type hold an image record; entries of any other type are skipped.
inline constexpr std::uint16_t kImageEntryType = 1;

// Frame command words.
inline constexpr std::int32_t kCmdStop = 1;
inline constexpr std::int32_t kCmdRelease = 2;
inline constexpr std::int32_t kCmdPlayFrom = 3;
inline constexpr std::int32_t kCmdStopOn = 4;

// One image: pixel rows padded to 4 bytes, stored bottom row first when height > 0, top row first when
// height < 0. Pixel values are little-endian words of bits() bits: 24/32 bits hold blue, green, red bytes
// (32 bits: one byte unused); 16 bits are 5-6-5 and 15 bits 5-5-5 with red in the high bits.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;  // sign gives the row order, |height| the row count
    std::uint32_t key = 0;    // pixel value that is not drawn
    std::uint8_t channels[3] = {8, 8, 8};
    std::vector<std::uint8_t> pixels;

    int bits() const { return channels[0] + channels[1] + channels[2]; }
    std::uint32_t rows() const;
    std::uint32_t stride() const;  // 0 when the geometry is invalid

    // Pixel access with y counted from the top row whatever the storage order; no bounds checks beyond
    // the pixel buffer (an access outside the image gives 0 / does nothing).
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t value);

    // A 24-bit image of w x h pixels, all black, stored bottom row first.
    static Image Make24(std::int32_t w, std::int32_t h, std::uint32_t key = 0);
};

// Converts a pixel value of an image of the given depth to 0x00RRGGBB (the 24-bit value as stored).
std::uint32_t ToRgb24(int bits, std::uint32_t value);
// True when the value is the key colour of the image, compared as the blitter compares it: the whole
// value at 15 and 16 bits, the low 24 bits at 24 and 32 bits.
bool IsKey(const Image& image, std::uint32_t value);

struct Frame {
    double x = 0, y = 0, z = 0;
    int image = 0;  // index into Clip::images
    std::vector<std::int32_t> commands;
};

struct Clip {
    float rate = 0;             // as stored; see FrameRate()
    std::vector<Image> images;  // the type-1 entries, numbered in table order
    std::vector<Frame> frames;

    // The rate in whole frames per second: truncated toward zero, negative and not-a-number count as 0.
    int FrameRate() const;
};

// Parses a whole clip file. On failure returns false, leaves `out` empty and puts a one-line reason in
// `reason`. Every count, offset and size is checked against the data before anything is allocated.
bool ReadClip(std::span<const std::uint8_t> data, Clip& out, std::string& reason);

// Parses one image record starting at `data[0]`; `recordSize` is the size its table entry gives
// (refused when 16 or less). The pixel rows may run past recordSize but not past the data.
bool ReadImageRecord(std::span<const std::uint8_t> data, std::uint32_t recordSize, Image& out,
                     std::string& reason);

// Serialises a clip. Every image is written as a 24-bit record (other depths are converted, the key
// colour with them); frames keep their positions, image numbers and commands.
std::vector<std::uint8_t> WriteClip(const Clip& clip);

// Image record bytes (16-byte head + pixel rows) of one image, converted to 24 bits.
std::vector<std::uint8_t> WriteImageRecord(const Image& image);

// A Windows device-independent bitmap file (".bmp").
struct BitmapFile {
    std::uint32_t headerSize = 0;      // info header size as stored (40 or more)
    std::vector<std::uint8_t> header;  // the info header bytes as stored (headerSize bytes)
    std::int32_t width = 0;
    std::int32_t height = 0;             // sign gives the row order as for images
    std::uint16_t bits = 0;              // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;       // 0 plain, 3 bit fields
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue masks of a bit-field bitmap
    std::vector<std::uint32_t> palette;  // colour table entries, at most 256
    std::uint32_t stride = 0;
    std::vector<std::uint8_t> pixels;  // |height| x stride bytes
    bool hasKey = false;               // false for depths whose first pixel gives no key
    std::uint32_t key = 0;             // the first pixel's value
};

// Parses a whole bitmap file; refuses anything whose sizes do not fit the data, compressed pixel data
// and depths outside 1, 4, 8, 16, 24, 32.
bool ReadBitmapFile(std::span<const std::uint8_t> data, BitmapFile& out, std::string& reason);

// The same picture as a 24-bit image (rows in the same order); the key colour is converted with it and
// kept to its low 24 bits. Images of other depths than 15, 16, 24, 32 give an empty image.
Image To24Bits(const Image& image);

// A bitmap file's picture as a 24-bit image: palette indices are looked up, 16 and 32-bit pixels are
// decoded by their masks (5-5-5 and blue-green-red-x without bit fields). The key colour is the first
// stored pixel's colour where the file has one (hasKey), else `fallbackKey`.
Image BitmapToImage(const BitmapFile& bitmap, std::uint32_t fallbackKey);

// Whole-file helpers; the reason names the failing step. Reading refuses what is not a regular file of
// at most gw::fileread::kMaxDataFileSize bytes (fileread/FileRead.h) before reading anything.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string& reason);
bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string& reason);
bool ReadClipFile(const std::string& path, Clip& out, std::string& reason);
bool WriteClipFile(const std::string& path, const Clip& clip, std::string& reason);

}  // namespace gw::clipfile
