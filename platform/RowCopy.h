// The row copies that clearing, blitting and presenting share, in the engine and in the backends that
// copy rows themselves: short rows are copied inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// An incremental redraw is made of many short rows (a sprite's width or a sliver of it: a few to some
// tens of bytes), for which a library call costs more than the copy itself. Up to 64 bytes are therefore
// copied as two pieces of a fixed size, one from each end, that meet or overlap in the middle; fixed
// sizes compile to plain loads and stores. Longer rows go to memcpy. Source and destination never overlap.

namespace gw::platform {

// Copies n bytes from `from` to `to`.
inline void CopyRow(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n >= 32) {
        std::memcpy(to, from, 32);
        std::memcpy(to + n - 32, from + n - 32, 32);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// Rows of 4 to 64 bytes (n >= kPiece, n <= 2 * kPiece) as two pieces of kPiece bytes each.
template <std::size_t kPiece>
inline void CopyRowsInPieces(std::uint8_t* to, std::ptrdiff_t toStep, const std::uint8_t* from,
                             std::ptrdiff_t fromStep, std::size_t n, int rows) {
    for (int i = 0; i < rows; ++i) {
        std::uint8_t* t = to + i * toStep;
        const std::uint8_t* f = from + i * fromStep;
        std::memcpy(t, f, kPiece);
        std::memcpy(t + n - kPiece, f + n - kPiece, kPiece);
    }
}

// Copies `rows` rows of n bytes each, row i from from + i * fromStep to to + i * toStep (a step may be
// negative, or 0 to copy one row many times). The rows of a rectangle share their length, so the size
// that CopyRow picks per row is picked here once for all of them.
inline void CopyRows(std::uint8_t* to, std::ptrdiff_t toStep, const std::uint8_t* from,
                     std::ptrdiff_t fromStep, std::size_t n, int rows) {
    if (n > 64 || n < 4) {
        for (int i = 0; i < rows; ++i) CopyRow(to + i * toStep, from + i * fromStep, n);
    } else if (n >= 32) {
        CopyRowsInPieces<32>(to, toStep, from, fromStep, n, rows);
    } else if (n >= 16) {
        CopyRowsInPieces<16>(to, toStep, from, fromStep, n, rows);
    } else if (n >= 8) {
        CopyRowsInPieces<8>(to, toStep, from, fromStep, n, rows);
    } else {
        CopyRowsInPieces<4>(to, toStep, from, fromStep, n, rows);
    }
}

}  // namespace gw::platform
