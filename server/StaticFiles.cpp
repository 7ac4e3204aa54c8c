// Serves the browser build's files, checking every address against the folder before opening anything.
#include "StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace gw::results {
namespace {

constexpr off_t kMaxFile = 256 * 1024 * 1024;

std::string TypeOf(const std::filesystem::path& path) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".wav", "audio/wav"},
        {".webmanifest", "application/manifest+json"},
    };
    const auto it = types.find(path.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace

StaticFiles::StaticFiles(const std::string& root) {
    std::error_code ec;
    if (!root.empty() && std::filesystem::is_directory(root, ec))
        root_ = std::filesystem::canonical(root, ec);
    if (ec) root_.clear();
}

bool StaticFiles::Available() const {
    std::error_code ec;
    return !root_.empty() && std::filesystem::is_regular_file(root_ / "index.html", ec);
}

StaticFiles::Outcome StaticFiles::Find(std::string_view relative, std::string_view, StaticFile& file) const {
    if (root_.empty()) return Missing;
    std::string path(relative);
    if (path.empty() || path.back() == '/') path += "index.html";
    std::filesystem::path wanted = root_;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view segment = std::string_view(path).substr(from, slash - from);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
            return Refused;
        wanted /= std::string(segment);
        from = slash + 1;
    }

    // Symbolic links inside the folder are followed only as far as they stay inside it.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(wanted, ec);
    if (ec) return Missing;
    const auto [rootEnd, realAt] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (rootEnd != root_.end()) return Refused;

    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Missing;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFile) {
        ::close(fd);
        return Missing;
    }
    file.content.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < file.content.size()) {
        const ssize_t n = ::read(fd, file.content.data() + got, file.content.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    file.content.resize(got);
    file.type = TypeOf(real);
    return Found;
}

}  // namespace gw::results
