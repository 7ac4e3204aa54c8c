// Back buffers that live in ordinary memory: the 24-bit bottom-up pixels with rows padded to four
// bytes, for the backends that keep their own copy of each window's picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/Platform.h"

namespace gw::platform {

// A cleared buffer of width x height, or null when a side is not 1..32768 or memory runs out.
inline BackBuffer* NewMemoryBackBuffer(int width, int height) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
    const int stride = ((24 * width + 31) & ~31) / 8;
    auto* buffer = new (std::nothrow) BackBuffer;
    if (buffer == nullptr) return nullptr;
    buffer->pixels = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(stride) * height]();
    if (buffer->pixels == nullptr) {
        delete buffer;
        return nullptr;
    }
    buffer->width = width;
    buffer->height = height;
    buffer->stride = stride;
    return buffer;
}

inline void DeleteMemoryBackBuffer(BackBuffer* buffer) {
    if (buffer == nullptr) return;
    delete[] buffer->pixels;
    delete buffer;
}

}  // namespace gw::platform
