// Serves the browser build's files, checking every address against the folder before opening anything.
#include "StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <optional>

namespace gw::server {
namespace {

// Inclusive limit of 268435456 bytes: ReadRegular holds a whole file in memory, so this also
// bounds what a single read can allocate.
constexpr off_t kMaxFile = 256 * 1024 * 1024;

// Looks up the last extension only, so "app.0123456789.js" is typed by ".js". The match is
// case-sensitive: ".JS", like a name with no extension, gets the generic binary type.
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
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".data", "application/octet-stream"},
    };
    const auto it = types.find(path.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// NAME.HASH.EXT with a hash of ten lowercase hex digits.
bool HasContentHash(const std::string& name) {
    const std::size_t ext = name.rfind('.');
    // For "app.0123456789.js" the last dot is at 14, so the hash fills 4 to 13 and its leading dot
    // must be at 3. Testing ext < 11 first keeps the unsigned subtraction from wrapping.
    if (ext == std::string::npos || ext < 11 || ext + 1 == name.size() || name[ext - 11] != '.') return false;
    for (std::size_t i = ext - 10; i < ext; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's characters, which must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads a regular file of sane size that is not a symbolic link; nothing when there is none.
std::optional<std::string> ReadRegular(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer, before the type check
    // below can reject it. O_NOFOLLOW guards only the last path component.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFile) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends.
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // If the file shrank after fstat, this cuts off the unused zero bytes.
    content.resize(got);
    return content;
}

}  // namespace

// An entry naming the coding outranks "*", wherever it stands: "gzip;q=0, *" refuses gzip but
// allows br. A coding matched by neither is refused. Names are lowercased before comparison, so
// coding must be passed in lowercase.
bool AcceptsEncoding(std::string_view acceptEncoding, std::string_view coding) {
    std::optional<bool> named, any;
    while (!acceptEncoding.empty()) {
        const std::size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
        std::string_view item = acceptEncoding.substr(0, comma);
        // The clamp lets the last item, which has no comma after it, empty the view and end the
        // loop.
        acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        const std::string name = Lower(Trim(item.substr(0, semicolon)));
        bool allowed = true;
        // "q=0", "q=0.0", "q=0.000" refuse the coding; a weight with any non-zero digit allows it.
        const std::string params = Lower(item.substr(semicolon));
        const std::size_t q = params.find("q=");
        if (q != std::string::npos) {
            std::string_view weight = std::string_view(params).substr(q + 2);
            weight = weight.substr(0, std::min(weight.find(';'), weight.size()));
            allowed = weight.find_first_of("123456789") != std::string_view::npos;
        }
        if (name == coding) named = allowed;
        if (name == "*") any = allowed;
    }
    return named.value_or(any.value_or(false));
}

StaticFiles::StaticFiles(std::string root) : root_(std::move(root)) {}

// Resolved anew on each call, so a folder that appears later is picked up. An empty path means
// there is no usable folder.
std::filesystem::path StaticFiles::Root() const {
    std::error_code ec;
    if (root_.empty() || !std::filesystem::is_directory(root_, ec)) return {};
    std::filesystem::path canonical = std::filesystem::canonical(root_, ec);
    return ec ? std::filesystem::path() : canonical;
}

bool StaticFiles::Available() const {
    const std::filesystem::path root = Root();
    std::error_code ec;
    return !root.empty() && std::filesystem::is_regular_file(root / "index.html", ec);
}

// Fills file only once the content has been read; Missing and Refused leave it untouched.
StaticFiles::Outcome StaticFiles::Find(std::string_view relative, std::string_view acceptEncoding,
                                       StaticFile& file) const {
    const std::filesystem::path root = Root();
    if (root.empty()) return Missing;
    std::string path(relative);
    if (path.empty() || path.back() == '/') path += "index.html";
    std::filesystem::path wanted = root;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view segment = std::string_view(path).substr(from, slash - from);
        // A leading or doubled slash yields an empty segment and is refused. The explicit length 2
        // keeps the NUL in the search set.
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
    // Compares whole components, so with root /srv/www the path /srv/www-old/a stops matching at
    // "www-old"; a plain string prefix would accept it.
    const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end()) return Refused;

    std::optional<std::string> content = ReadRegular(real);
    if (!content) return Missing;
    // Type and cache rule come from the resolved original, so a packed "app.js.br" is still sent
    // as JavaScript.
    file.type = TypeOf(real);
    file.encoding.clear();
    const std::string name = real.filename().string();
    // A hashed name is cached for 31536000 seconds, 365 days, which relies on changed content
    // getting a new name. Others must be revalidated before reuse.
    file.cacheControl = HasContentHash(name) ? "public, max-age=31536000, immutable" : "no-cache";
    // A packed copy beside the file (never a link, so it cannot lead out of the folder) stands in for it.
    for (const auto& [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        // Brotli is tried first and wins when both are accepted; the client's relative weights are
        // not compared.
        if (!AcceptsEncoding(acceptEncoding, coding)) continue;
        std::filesystem::path packedPath = real;
        // += appends without a separator, giving "app.js.br"; /= would look for ".br" beneath the
        // file.
        packedPath += suffix;
        if (std::optional<std::string> packed = ReadRegular(packedPath)) {
            file.content = std::move(*packed);
            file.encoding = coding;
            return Found;
        }
    }
    file.content = std::move(*content);
    return Found;
}

}  // namespace gw::server
