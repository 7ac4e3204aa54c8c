// The codec of the progress file: enciphers the progress line, adds its CRC-32, and reads it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw::storage {

// File format: the progress line enciphered with DesEncipher under the built-in state key
// (N = L - L % 8 + 8 bytes), then the CRC-32 of the L plaintext bytes, least significant byte first.
// No header and no length field; the file is N + 4 bytes. Make one object per Load or Save call.
class TScoresTable {
public:
    // Files larger than this are refused unread; a real progress line is under 200 bytes.
    static constexpr std::size_t kMaxFileSize = 64 * 1024;
    // The longest line Save accepts, so that every file it writes stays within kMaxFileSize.
    static constexpr std::size_t kMaxLineLength = kMaxFileSize - 12;

    // Copies the key from the build setting gw::settings::kStateKey.
    TScoresTable();

    // Reads the file at `path` (UTF-8/bytes) and puts the progress line into `line` (bytes, no
    // character-set conversion). Returns true when the file was read, deciphered and its checksum
    // matched. Returns false, with `line` empty, when the file is missing, not a regular file, larger
    // than kMaxFileSize, shorter than 4 bytes, carries a bad length marker, or fails its checksum. Only
    // the checksum failure writes a message, to standard output:
    // "CRC error! <stored> != <computed>\n" (both unsigned decimal). Never changes the file.
    // A file of 4 to 11 bytes holds no cipher block: it loads as an empty line (true) exactly when its
    // 4 checksum bytes are zero.
    bool Load(const std::string& path, std::string& line);

    // Load's checks and decoding on the bytes of a file already in memory; same results and message.
    bool LoadFromBytes(std::string_view file, std::string& line);

    // Reads the whole regular file at `path` into `bytes`, refusing (false, `bytes` empty) a missing
    // or unreadable file, anything that is not a regular file, and files larger than kMaxFileSize,
    // which are never read whole. Load is this followed by LoadFromBytes.
    static bool ReadFileBytes(const std::string& path, std::string& bytes);

    // How decoding the bytes of a state file went.
    enum class DecodeResult {
        kOk,                // `line` holds the progress line
        kRefused,           // too short, too large, or a bad length marker
        kChecksumMismatch,  // deciphered, but the stored CRC-32 differs from the computed one
    };
    // LoadFromBytes without any output, for callers that report problems themselves. `line` is empty
    // unless the result is kOk. On kChecksumMismatch, `stored` and `computed` (when not null) receive
    // the two checksums.
    DecodeResult Decode(std::string_view file, std::string& line, std::uint32_t* stored = nullptr,
                        std::uint32_t* computed = nullptr);

    // Writes `line` to the file at `path`, replacing it. The new content goes to a temporary file in
    // the same folder, which is flushed, synced to disk and renamed over `path`; the folder is synced
    // too. Returns true when all of that succeeded. Returns false when any step failed (folder
    // missing or not writable, disk full, ...) or `line` is longer than kMaxLineLength; the old file
    // is then left whole.
    bool Save(const std::string& path, const std::string& line);

    // The file bytes Save would write for `line` (empty when `line` is longer than kMaxLineLength).
    std::string EncodeToBytes(std::string_view line);

private:
    char key_[9];  // 8 key letters and a terminating zero
};

}  // namespace gw::storage
