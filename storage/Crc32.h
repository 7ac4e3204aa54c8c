// The checksum of the state file: a table-driven, non-reflected CRC-32.
#pragma once

#include <cstdint>

namespace gw::storage {

// The polynomial the state file uses.
inline constexpr std::uint32_t kCrc32Polynomial = 0x04C11DB7u;

// CRC-32 of `count` bytes at `data`: register preset to 0xFFFFFFFF, bits taken most significant
// first, neither input nor output reflected, register inverted at the end (for the default
// polynomial the parameter set known as CRC-32/BZIP2; "123456789" gives 0xFC891918).
// Returns 0x00000000 when `count` is zero or negative. Thread-safe.
std::uint32_t Crc32(const std::uint8_t* data, int count, std::uint32_t polynomial = kCrc32Polynomial);

}  // namespace gw::storage
