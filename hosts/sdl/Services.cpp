// Clock, wave playback, the shell's "open", the message box and the file locations over SDL.
#include <cstdio>

#include "Browser.h"
#include "platform/DataFile.h"
#include "SdlBackend.h"

namespace gw::platform {

using namespace gw::sdl;

std::uint32_t ClockMs() { return SDL_GetTicks(); }  // u32 milliseconds, wrapping like the engine clock

void PlayWave(const char* name) {
    if (name == nullptr || *name == '\0') return;
    State().wave.Play(DataFile(name));  // refuses while a sound plays; a missing file is silent
}

// Here with the other services, so that a program linking this backend before the dialogs still finds it.
void HttpPost(const char* address, const char* contentType, std::string body, unsigned timeoutMs,
              PostDone done) {
    sdl::PostInBackground(address ? address : "", contentType ? contentType : "application/octet-stream",
                          std::move(body), timeoutMs, std::move(done));
}

bool ShellOpen(const char* target, bool /*maximised*/) {
    // The browser decides its own window size; SDL offers no way to ask for a full-screen one.
    return target != nullptr && gw::sdl::OpenInBrowser(target);
}

void ShowMessageBox(const char* text, const char* caption) {
    const char* message = text != nullptr ? text : "";
    // There is no system default caption here; the program's name is what the player expects to see.
    const char* title = caption != nullptr && *caption != '\0' ? caption : "Gatewarden";
    EnsureVideo();
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, message, nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", title, message);  // no display to show it on
    }
}

}  // namespace gw::platform

namespace gw::sdl {

Home FindHome(const std::filesystem::path& programFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path share = (programFolder / "../share/games/gatewarden/").lexically_normal();
    if (!fs::is_directory(programFolder / "data", error) && fs::is_directory(share, error)) {
        // "bin" only stands for the program's folder of the self-contained tree; nothing is read from it.
        return {share, share / "bin"};
    }
    return {(programFolder / "data/").lexically_normal(), programFolder.lexically_normal()};
}

const Home& ProgramHome() {
    static const Home home = [] {
        char* base = SDL_GetBasePath();
        const std::filesystem::path folder = base != nullptr ? base : ".";
        SDL_free(base);
        return FindHome(folder);
    }();
    return home;
}

}  // namespace gw::sdl

namespace gw::platform {

using namespace gw::sdl;

std::string DataFolder() {
    static const std::string folder = [] {
        std::string path = ProgramHome().data.string();
        if (path.empty() || path.back() != '/') path += '/';
        return path;
    }();
    return folder;
}

std::string StateFolder() {
    static const std::string folder = [] {
        // $XDG_DATA_HOME/gatewarden/ (created): the program's own folder is usually not writable.
        char* pref = SDL_GetPrefPath("", "gatewarden");
        std::string path = pref != nullptr ? pref : DataFolder();
        SDL_free(pref);
        if (path.empty() || path.back() != '/') path += '/';
        return path;
    }();
    return folder;
}

std::string DataFile(std::string_view name) { return DataFilePath(DataFolder(), name, '/'); }

}  // namespace gw::platform
