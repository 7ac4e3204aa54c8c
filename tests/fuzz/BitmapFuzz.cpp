// Fuzz target for the bitmap readers: bitmap files and bare image records are refused or read within their
// bounds.
#include "clipfile/ClipFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace cf = gw::clipfile;
    const std::span<const std::uint8_t> bytes(data, size);
    std::string why;
    cf::BitmapFile bmp;
    if (cf::ReadBitmapFile(bytes, bmp, why)) {
        // The height is widened before it is negated, because the lowest 32-bit value has no
        // positive counterpart in 32 bits.
        const std::uint64_t rows = bmp.height < 0 ? -static_cast<std::int64_t>(bmp.height) : bmp.height;
        if (bmp.pixels.size() != rows * bmp.stride) std::abort();
        const cf::Image rgb = cf::BitmapToImage(bmp, 0);
        if (rgb.width != bmp.width ||
            rgb.pixels.size() != static_cast<std::size_t>(rgb.rows()) * rgb.stride())
            std::abort();
    }
    cf::Image image;
    // The same bytes are tried as an image record whether or not they were a bitmap file.
    if (cf::ReadImageRecord(bytes, static_cast<std::uint32_t>(size), image, why)) {
        if (image.pixels.size() != static_cast<std::size_t>(image.rows()) * image.stride()) std::abort();
        // Sampling the last column of rows 0, 7, 14 and so on reaches the far end of the row's
        // pixels; the value is discarded since the read itself is the test.
        for (int y = 0; y < static_cast<int>(image.rows()); y += 7) (void)image.pixel(image.width - 1, y);
        const cf::Image rgb = cf::To24Bits(image);
        if (rgb.bits() != 24 || rgb.pixels.size() != static_cast<std::size_t>(rgb.rows()) * rgb.stride())
            std::abort();
    }
    return 0;
}
