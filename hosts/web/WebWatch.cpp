// The browser's watch mode: a page opened with ?watch=ADDRESS fetches that run and shows it in the game
// window instead of starting the game; nothing is saved.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "hosts/web/WebHost.h"
#include "app/WatchProgram.h"
#include "rules/Run.h"

namespace gw::web {

namespace {

// The page's ?watch= value resolved against the page, when it is an http(s) address; empty otherwise.
std::string WatchAddress() {
    char* text = emscripten_run_script_string(
        "(function () {"
        "  var v = new URLSearchParams(location.search).get('watch');"
        "  if (!v) return '';"
        "  try { var u = new URL(v, location.href); } catch (e) { return 'bad:' + v; }"
        "  return (u.protocol === 'http:' || u.protocol === 'https:') ? u.href : 'bad:' + v;"
        "})()");
    return text ? std::string(text) : std::string();
}

// Says on the page, where the loading note stands, why nothing is shown.
void TellPage(const std::string& text) {
    std::fprintf(stderr, "gatewarden: %s\n", text.c_str());
    EM_ASM(
        {
            var note = document.getElementById('gw-loading');
            if (note) note.textContent = UTF8ToString($0);
        },
        text.c_str());
}

void Loaded(void*, void* data, int size) {
    const std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(size > 0 ? size : 0));
    gw::rules::RecordedRun run;
    const gw::rules::RunRefusal refusal = gw::rules::ReadRun(bytes, run);
    if (refusal != gw::rules::RunRefusal::kNone) {
        TellPage(std::string("This run cannot be watched: ") + gw::rules::RefusalText(refusal) + ".");
        return;
    }
    // The page keeps the run and its program alive after this returns; watching again after the end
    // makes the program anew from the same run.
    static gw::rules::RecordedRun watched;
    watched = std::move(run);
    RunProgram([]() -> gw::engine::Program& {
        static std::unique_ptr<gw::app::WatchProgram> program;
        program = std::make_unique<gw::app::WatchProgram>(watched);
        return *program;
    });
}

void Failed(void*) { TellPage("The run to watch could not be fetched."); }

}  // namespace

bool StartWatchFromPage() {
    const std::string address = WatchAddress();
    if (address.empty()) return false;
    if (address.rfind("bad:", 0) == 0) {
        TellPage("The address of the run to watch is not a web address.");
        return true;
    }
    emscripten_async_wget_data(address.c_str(), nullptr, Loaded, Failed);
    return true;
}

}  // namespace gw::web
