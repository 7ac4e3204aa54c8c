// Back-buffer pixels of an engine window read back as colours, on any backend.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Owindow.h"

namespace gwtest {

// 0x00RRGGBB of a back-buffer pixel (the buffer is stored bottom-up, three bytes a pixel, BGR).
inline std::uint32_t BufferPixel(const OWindow* window, int x, int y) {
    const std::uint8_t* p =
        window->pixels + static_cast<std::size_t>(window->BufferHeight() - 1 - y) * window->stride + 3 * x;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace gwtest
