// The multimedia clock, wave playback, the shell's "open", web requests over WinHTTP, the message box
// and the file locations:
// data and state.dat beside the program.
#include "Win32Backend.h"
#include "platform/DataFile.h"

#include <mmsystem.h>
#include <shellapi.h>
#include <winhttp.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

namespace gw::win32 {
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

}  // namespace gw::win32

namespace gw::platform {

std::uint32_t ClockMs() { return timeGetTime(); }

void PlayWave(const char* name) {
    if (!name || !*name) return;
    // Resolved beside the program, so that sounds play whatever the working folder is.
    PlaySoundA(DataFile(name).c_str(), nullptr, win32::kWaveFlags);
}

namespace {

struct PostRequest {
    std::string address, contentType, body;
    unsigned timeoutMs = 0;
    PostDone done;
};

// WinHTTP handles closed when the request is over.
struct HttpHandle {
    HINTERNET h = nullptr;
    ~HttpHandle() {
        if (h) WinHttpCloseHandle(h);
    }
};

std::wstring Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 1u, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

// The status of the answer (0 for none) and its body, at most 1 MiB.
int SendPost(const PostRequest& r, std::string& answer) {
    std::wstring url = Wide(r.address);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {};
    wchar_t path[4096] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 255;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 4095;
    parts.dwExtraInfoLength = 1;  // the query stays part of the path
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return 0;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return 0;
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    HttpHandle session{WinHttpOpen(L"Gatewarden", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h) return 0;
    const int t = static_cast<int>(r.timeoutMs);
    WinHttpSetTimeouts(session.h, t, t, t, t);
    HttpHandle connection{WinHttpConnect(session.h, host, parts.nPort, 0)};
    if (!connection.h) return 0;
    HttpHandle request{WinHttpOpenRequest(connection.h, L"POST", target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES,
                                          parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)};
    if (!request.h) return 0;
    const std::wstring headers = L"Content-Type: " + Wide(r.contentType) + L"\r\n";
    if (!WinHttpSendRequest(request.h, headers.c_str(), static_cast<DWORD>(-1L),
                            const_cast<char*>(r.body.data()), static_cast<DWORD>(r.body.size()),
                            static_cast<DWORD>(r.body.size()), 0) ||
        !WinHttpReceiveResponse(request.h, nullptr))
        return 0;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    char buffer[8192];
    DWORD read = 0;
    while (WinHttpReadData(request.h, buffer, sizeof buffer, &read) && read > 0) {
        if (answer.size() + read > (1u << 20)) return 0;
        answer.append(buffer, read);
    }
    return static_cast<int>(status);
}

DWORD WINAPI PostThread(LPVOID parameter) {
    std::unique_ptr<PostRequest> r(static_cast<PostRequest*>(parameter));
    std::string answer;
    const int status = SendPost(*r, answer);
    if (status == 0) answer.clear();
    if (r->done) r->done(status, std::move(answer));
    return 0;
}

}  // namespace

void HttpPost(const char* address, const char* contentType, std::string body, unsigned timeoutMs,
              PostDone done) {
    auto* r = new PostRequest{address ? address : "", contentType ? contentType : "application/octet-stream",
                              std::move(body), timeoutMs, std::move(done)};
    HANDLE thread = CreateThread(nullptr, 0, PostThread, r, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
        return;
    }
    // No thread to be had: as if no answer came.
    std::unique_ptr<PostRequest> owned(r);
    if (owned->done) owned->done(0, std::string());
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
