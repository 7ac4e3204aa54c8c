// Address building for the shell's "open" and the hand-over to SDL_OpenURL.
#include "Browser.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "SdlBackend.h"

namespace gw::sdl {
namespace {

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// The lowercase scheme of an address, or empty. One letter before a colon is a drive ("C:"), not a scheme.
std::string SchemeOf(std::string_view target) {
    const auto colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    if (std::isalpha(static_cast<unsigned char>(target[0])) == 0) return {};
    if (!std::all_of(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar))
        return {};
    std::string scheme(target.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

std::string PercentEncodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> ShellTargetToUrl(std::string_view target,
                                            const std::filesystem::path& workingFolder) {
    if (target.empty()) return std::nullopt;
    const std::string scheme = SchemeOf(target);
    if (!scheme.empty()) {
        if (scheme != "http" && scheme != "https" && scheme != "file") return std::nullopt;
        const bool clean = std::none_of(target.begin(), target.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c <= 0x20 || c == 0x7F;
        });
        if (!clean) return std::nullopt;
        return std::string(target);
    }
    if (target.find('\0') != std::string_view::npos) return std::nullopt;
    std::string local(target);
    std::replace(local.begin(), local.end(), '\\', '/');
    std::filesystem::path path(local);
    if (path.is_relative()) path = workingFolder / path;
    return "file://" + PercentEncodePath(path.lexically_normal().generic_string());
}

bool OpenInBrowser(std::string_view target) {
    // Relative pages belong to the program, not to whatever folder it was started from.
    const auto url = ShellTargetToUrl(target, gw::sdl::ProgramHome().pages);
    // SDL starts the desktop's opener directly with the address as one argument; no shell parses it.
    return url.has_value() && SDL_OpenURL(url->c_str()) == 0;
}

}  // namespace gw::sdl
