// Clock, wave playback, the shell's "open", the message box and the file locations over SDL.
#include <cstdio>

#include "Browser.h"
#include "engine/platform/DataFile.h"
#include "SdlBackend.h"

namespace gw::platform {

using namespace sdl_backend;

std::uint32_t ClockMs() { return SDL_GetTicks(); }  // u32 milliseconds, wrapping like the engine clock

void PlayWave(const char* name) {
    if (name == nullptr || *name == '\0') return;
    State().wave.Play(DataFile(name));  // refuses while a sound plays; a missing file is silent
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

std::string DataFolder() {
    static const std::string folder = [] {
        char* base = SDL_GetBasePath();
        std::string path = base != nullptr ? base : "./";
        SDL_free(base);
        if (path.empty() || path.back() != '/') path += '/';
        return path + "data/";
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
