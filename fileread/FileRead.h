// Careful reading of a whole data file that may come from outside (skins are shared between players).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gw::fileread {

// The largest data file (clip, bitmap, wave, icon) the program reads: far beyond any sprite sheet or
// short sound, small enough that a hostile file cannot exhaust memory.
inline constexpr std::size_t kMaxDataFileSize = std::size_t{64} << 20;

// Reads the file at `path` into `out` when it is a regular file, after following symbolic links, of at
// most `maxBytes` bytes. The file is opened without blocking and checked before anything is read, so
// a FIFO, a device, a directory or a link to one is refused at once, and a file that grows while it is
// read is refused after at most `maxBytes` + 1 bytes. On false `out` is empty and `reason` (when given)
// says why in one line. Any thread.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                     std::string* reason = nullptr);

// How ReadRegularFile gives up, on every system: `out` emptied, `reason` (when given) set, false.
inline bool Refuse(std::string* reason, const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (reason) *reason = text;
    return false;
}

}  // namespace gw::fileread
