// Crash-safe replacement of a small file: the only operation of storage that needs the OS.
#pragma once

#include <string>
#include <string_view>

namespace gw {

// Writes `bytes` to a new temporary file in the folder of `path`, flushes it to disk, renames it
// over `path` and makes the rename durable. Returns true when every step succeeded. On false the
// file at `path` is as it was (its old content or absent) and the temporary file is removed.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace gw
