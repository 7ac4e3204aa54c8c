// Little-endian writers for the binary files artgen makes (the click wave and the icon bitmaps).
#pragma once

#include <cstdint>
#include <vector>

namespace gw::artgen {

inline void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

inline void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace gw::artgen
