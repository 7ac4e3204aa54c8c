// Careful whole-file reading on POSIX systems: non-blocking open, a regular-file and size check, then read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fileread/FileRead.h"

namespace gw::fileread {
using fileread::Refuse;

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                     std::string* reason) {
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Refuse(reason, "cannot open " + path + ": " + std::strerror(errno), out);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refuse(reason, path + " is not a regular file", out);
    }
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Refuse(reason, path + " is larger than " + std::to_string(maxBytes) + " bytes", out);
    }
    // One byte more than allowed is asked for, so that a file that grew since fstat is noticed.
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            return Refuse(reason, "cannot read " + path + ": " + why, out);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > maxBytes) {
            ::close(fd);
            return Refuse(reason, path + " is larger than " + std::to_string(maxBytes) + " bytes", out);
        }
        if (got == out.size() && got <= maxBytes) out.resize(std::min(out.size() * 2, maxBytes + 1));
    }
    ::close(fd);
    out.resize(got);
    return true;
}

}  // namespace gw::fileread
