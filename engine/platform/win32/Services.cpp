// The multimedia clock, wave playback, the shell's "open", the message box and the file locations:
// data and state.dat beside the program.
#include "Win32Backend.h"
#include "engine/platform/DataFile.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>

namespace gw::platform {
namespace win32 {
namespace {

// PlaySoundA flags: by file name, asynchronously, no default sound, never cutting a playing sound.
constexpr DWORD kWaveFlags = SND_FILENAME | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP;
static_assert(kWaveFlags == 0x20013);

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program's own folder, ending in a backslash.
std::string ProgramFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n < MAX_PATH ? n : 0);
    const std::size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string(".\\") : folder.substr(0, slash + 1);
    return folder;
}

}  // namespace

// What the shell may open: web addresses, and local web pages. Anything else (a program, a script, a
// document type that runs code) is refused, whatever produced the name.
bool IsOpenableTarget(std::string_view target) {
    if (target.empty() || target.find('\0') != std::string_view::npos) return false;
    const bool controls = std::any_of(target.begin(), target.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
    if (controls) return false;
    const std::string lower = Lowercase(target);
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0)
        return lower.find(' ') == std::string::npos;
    std::string path = lower;
    if (path.rfind("file:", 0) == 0) path = path.substr(5);
    const std::size_t end = path.find_first_of("?#");
    if (end != std::string::npos) path.resize(end);
    return EndsWith(path, ".html") || EndsWith(path, ".htm");
}

}  // namespace win32

std::uint32_t ClockMs() { return timeGetTime(); }

void PlayWave(const char* name) {
    if (!name || !*name) return;
    // Resolved beside the program, so that sounds play whatever the working folder is.
    PlaySoundA(DataFile(name).c_str(), nullptr, win32::kWaveFlags);
}

bool ShellOpen(const char* target, bool maximised) {
    if (!target || !win32::IsOpenableTarget(target)) return false;
    // A relative local page belongs to the program, not to whatever folder it was started from.
    std::string path(target);
    const bool relative = path.find(':') == std::string::npos && path.front() != '\\' && path.front() != '/';
    if (relative) path = win32::ProgramFolder() + path;
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(
        nullptr, "open", path.c_str(), nullptr, nullptr, maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL));
    return result > 32;
}

void ShowMessageBox(const char* text, const char* caption) {
    // An empty caption lets the system show its default one.
    MessageBoxA(nullptr, text ? text : "", caption && *caption ? caption : nullptr, MB_OK);
}

std::string DataFolder() {
    static const std::string folder = [] {
        // Installed, the data folders sit beside the program; in a build tree they are in data\.
        const std::string program = win32::ProgramFolder();
        if (!win32::IsFolder(program + "CLP") && win32::IsFolder(program + "data\\CLP"))
            return program + "data\\";
        return program;
    }();
    return folder;
}

std::string StateFolder() {
    static const std::string folder = win32::ProgramFolder();
    return folder;
}

std::string DataFile(std::string_view name) { return DataFilePath(DataFolder(), name, '\\'); }

}  // namespace gw::platform
