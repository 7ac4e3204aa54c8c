// Fuzz target for the state-file load path: any bytes must decode cleanly or be refused.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Des.h"
#include "storage/TScoresTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    gw::storage::TScoresTable table;
    std::string line;
    const auto result = table.Decode(file, line);
    if (result != gw::storage::TScoresTable::DecodeResult::kOk && !line.empty()) std::abort();
    if (result == gw::storage::TScoresTable::DecodeResult::kOk) {
        // A line that loaded must survive being saved and loaded again.
        std::string again;
        if (table.Decode(table.EncodeToBytes(line), again) != gw::storage::TScoresTable::DecodeResult::kOk ||
            again != line) {
            std::abort();
        }
    }

    // The cipher on its own: whatever the marker says, the result stays within the deciphered bytes
    // or is recognisably out of range, and nothing is written past the buffer.
    if (size >= 8 && size <= gw::storage::TScoresTable::kMaxFileSize) {
        const int length = static_cast<int>(size);
        const int full = length - length % 8;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(full));
        const int plain = gw::storage::DesDecipher(data, length, out.data(), full, data);
        if (plain < full - 8 - 128 || plain > full - 8 + 127) std::abort();
    }
    return 0;
}
