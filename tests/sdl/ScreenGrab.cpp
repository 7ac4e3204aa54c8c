// Runs X tools without a shell; `import -window root` for screenshots, and the PPM it writes parsed.
#include "ScreenGrab.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

// Captures the screen by way of a temporary file: GrabRootWindow creates it, has RunTool start
// import to fill it, reads it into memory, deletes it and passes the bytes to ParsePpm. Child
// processes get this process's environment, which is how import learns the DISPLAY to capture.
extern char** environ;

namespace gw::sdl::test {
namespace {

// Reads the next whitespace-separated decimal header field, skipping comments.
bool ReadField(const std::vector<std::uint8_t>& f, std::size_t& i, int& value) {
    while (i < f.size()) {
        if (f[i] == '#') {
            while (i < f.size() && f[i] != '\n') ++i;
        } else if (std::isspace(f[i]) != 0) {
            ++i;
        } else {
            break;
        }
    }
    if (i >= f.size() || std::isdigit(f[i]) == 0) return false;
    // Digits stop being taken once the value reaches 1000000, so it is at most 9999999 and fits an
    // int.
    long v = 0;
    while (i < f.size() && std::isdigit(f[i]) != 0 && v < 1000000) v = v * 10 + (f[i++] - '0');
    value = static_cast<int>(v);
    return true;
}

}  // namespace

bool ParsePpm(const std::vector<std::uint8_t>& file, Screenshot& out) {
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6') return false;
    std::size_t i = 2;
    int w = 0, h = 0, maxval = 0;
    if (!ReadField(file, i, w) || !ReadField(file, i, h) || !ReadField(file, i, maxval)) return false;
    // A maxval of 255 means one byte per sample, which the size calculation below relies on.
    if (maxval != 255 || w <= 0 || h <= 0 || i >= file.size()) return false;
    ++i;  // the single whitespace byte after maxval
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3;
    // i is at most the file size here, so the subtraction cannot wrap. Extra bytes after the
    // picture are ignored.
    if (file.size() - i < bytes) return false;
    out.width = w;
    out.height = h;
    out.rgb.assign(file.begin() + static_cast<std::ptrdiff_t>(i),
                   file.begin() + static_cast<std::ptrdiff_t>(i + bytes));
    return true;
}

bool RunTool(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the child's start.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool GrabRootWindow(Screenshot& out, std::string& error) {
    char path[] = "/tmp/gw_sdl_grab_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        error = "no temporary file";
        return false;
    }
    close(fd);
    // The ppm: prefix sets the format, as the file name has no extension; 8-bit depth gives the
    // maxval ParsePpm demands.
    const bool ran = RunTool({"import", "-window", "root", "-depth", "8", std::string("ppm:") + path});
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    // Removed before the checks, so neither failure below leaves the file behind.
    std::remove(path);
    if (!ran) {
        error = "import failed";
        return false;
    }
    if (!ParsePpm(file, out)) {
        error = "import wrote no readable PPM";
        return false;
    }
    return true;
}

}  // namespace gw::sdl::test
