// Crash-safe replacement of a small file: the only operation of storage that needs the OS.
#pragma once

#include <string>
#include <string_view>

namespace gw::storage {

// Writes `bytes` to a new temporary file in the folder of `path`, flushes it to disk and renames it
// over `path`. The result says what is on disk: true when `path` holds the new bytes, false when it
// is as it was (its old content or absent), the temporary file then removed. Making the rename itself
// durable is asked of the system afterwards where the folder allows it (a folder that may be written
// but not read does not); it cannot undo the rename, so it never turns the result into false. A
// successful save also removes the temporary files of earlier saves of `path` that were killed before
// their rename (their process is gone).
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace gw::storage
