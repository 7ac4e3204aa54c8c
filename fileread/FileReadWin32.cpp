// Careful whole-file reading on Windows: a disk-file and size check on the open handle, then read.
#include <windows.h>

#include "fileread/FileRead.h"

namespace gw::fileread {
using fileread::Refuse;

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                     std::string* reason) {
    out.clear();
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; pipes and devices are refused by type.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Refuse(reason, "cannot open " + path, out);
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return Refuse(reason, path + " is not a regular file", out);
    }
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        return Refuse(reason, path + " is larger than " + std::to_string(maxBytes) + " bytes", out);
    }
    // One byte more than allowed is asked for, so that a file that grew since its size was taken is noticed.
    out.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t got = 0;
    while (got < out.size()) {
        DWORD n = 0;
        const std::size_t want = out.size() - got;
        if (!ReadFile(file, out.data() + got, want > 0x10000000u ? 0x10000000u : static_cast<DWORD>(want), &n,
                      nullptr)) {
            CloseHandle(file);
            return Refuse(reason, "cannot read " + path, out);
        }
        if (n == 0) break;
        got += n;
        if (got > maxBytes) {
            CloseHandle(file);
            return Refuse(reason, path + " is larger than " + std::to_string(maxBytes) + " bytes", out);
        }
        if (got == out.size()) out.resize(out.size() * 2 < maxBytes + 1 ? out.size() * 2 : maxBytes + 1);
    }
    CloseHandle(file);
    out.resize(got);
    return true;
}

}  // namespace gw::fileread
