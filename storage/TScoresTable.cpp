// The progress file codec: cipher, checksum and the checks that turn a bad file into an empty line.
#include "storage/TScoresTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gw/Settings.h"
#include "storage/Crc32.h"
#include "storage/Des.h"
#include "fileread/FileRead.h"
#include "storage/FileSync.h"

namespace gw::storage {
namespace {

static_assert(sizeof(settings::kStateKey) == 9, "the state key is eight letters");
static_assert(TScoresTable::kMaxFileSize < 0x7FFFFFF0u, "cipher lengths are ints");

const std::uint8_t* Bytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

std::uint32_t ReadLittleEndian32(const char* p) {
    const std::uint8_t* b = Bytes(p);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

}  // namespace

TScoresTable::TScoresTable() { std::memcpy(key_, settings::kStateKey, sizeof key_); }

bool TScoresTable::Load(const std::string& path, std::string& line) {
    line.clear();
    std::string file;
    if (!ReadFileBytes(path, file)) return false;
    return LoadFromBytes(file, line);
}

// The careful reader opens without blocking and checks the open file itself, so a FIFO or device put
// in the file's place between a check and the open cannot hold the program up; at most
// kMaxFileSize + 1 bytes are ever read, even when the file grows while it is read.
bool TScoresTable::ReadFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::vector<std::uint8_t> raw;
    if (!fileread::ReadRegularFile(path, kMaxFileSize, raw)) return false;
    bytes.assign(raw.begin(), raw.end());
    return true;
}

bool TScoresTable::LoadFromBytes(std::string_view file, std::string& line) {
    std::uint32_t stored = 0;
    std::uint32_t computed = 0;
    const DecodeResult result = Decode(file, line, &stored, &computed);
    if (result == DecodeResult::kChecksumMismatch) {
        std::printf("CRC error! %lu != %lu\n", static_cast<unsigned long>(stored),
                    static_cast<unsigned long>(computed));
        std::fflush(stdout);
    }
    return result == DecodeResult::kOk;
}

TScoresTable::DecodeResult TScoresTable::Decode(std::string_view file, std::string& line,
                                                std::uint32_t* stored, std::uint32_t* computed) {
    line.clear();
    if (file.size() < 4 || file.size() > kMaxFileSize) return DecodeResult::kRefused;

    const std::uint32_t storedCrc = ReadLittleEndian32(file.data() + file.size() - 4);
    const int cipherLength = static_cast<int>(file.size() - 4);
    const int full = cipherLength - cipherLength % 8;
    std::vector<std::uint8_t> plain(file.size() + 8);
    const int length = DesDecipher(Bytes(file.data()), cipherLength, plain.data(),
                                   static_cast<int>(plain.size()), Bytes(key_));
    // The last block's marker must be 0 to 7; without a whole block the text is empty.
    if (full >= 8 && (length < full - 8 || length > full - 1)) return DecodeResult::kRefused;

    const std::uint32_t computedCrc = Crc32(plain.data(), length);
    if (computedCrc != storedCrc) {
        if (stored) *stored = storedCrc;
        if (computed) *computed = computedCrc;
        return DecodeResult::kChecksumMismatch;
    }
    line.assign(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(length));
    return DecodeResult::kOk;
}

std::string TScoresTable::EncodeToBytes(std::string_view line) {
    if (line.size() > kMaxLineLength) return {};
    const int length = static_cast<int>(line.size());
    std::string file(line.size() + 8 + 4, '\0');
    const int cipherLength = DesEncipher(
        Bytes(line.data()), length, reinterpret_cast<std::uint8_t*>(file.data()), length + 8, Bytes(key_));
    const std::uint32_t crc = Crc32(Bytes(line.data()), length);
    file.resize(static_cast<std::size_t>(cipherLength));
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return file;
}

bool TScoresTable::Save(const std::string& path, const std::string& line) {
    const std::string file = EncodeToBytes(line);
    if (file.empty()) return false;
    return WriteFileAtomically(path, file);
}

}  // namespace gw::storage
