// Table-driven CRC-32, most significant bit first, for the state file's checksum.
#include "storage/Crc32.h"

#include <array>

namespace gw::storage {
namespace {

using CrcTable = std::array<std::uint32_t, 256>;

// T[i]: i in the top byte, shifted left eight times, the polynomial XORed in after every shift
// whose outgoing top bit was 1.
constexpr CrcTable BuildTable(std::uint32_t polynomial) {
    CrcTable table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x80000000u) ? (r << 1) ^ polynomial : r << 1;
        }
        table[i] = r;
    }
    return table;
}

// The state file's polynomial has its table built at compile time; any other polynomial gets a
// table of its own for the call, so no call ever shares mutable state with another.
constexpr CrcTable kDefaultTable = BuildTable(kCrc32Polynomial);

std::uint32_t Run(const CrcTable& table, const std::uint8_t* data, int count) {
    std::uint32_t r = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        r = (r << 8) ^ table[((r >> 24) ^ data[i]) & 0xFF];
    }
    return ~r;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, int count, std::uint32_t polynomial) {
    if (count <= 0 || data == nullptr) return 0;
    if (polynomial == kCrc32Polynomial) return Run(kDefaultTable, data, count);
    const CrcTable table = BuildTable(polynomial);
    return Run(table, data, count);
}

}  // namespace gw::storage
