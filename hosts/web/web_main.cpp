// The browser program's entry point: the start-up stages on the page's host, with progress in the
// browser's storage. main returns at once; the page's callbacks run the program from then on.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <memory>

#include "app/Startup.h"
#include "hosts/web/WebHost.h"
#include "hosts/web/WebBackend.h"
#include "rules/Daily.h"
#include "game/Game.h"

namespace {

// The page keeps the program alive after main returns, so these live as long as it does.
gw::web::StateStore store;
std::unique_ptr<gw::app::Startup> startup;

// A program for each start of the game on the page: the first, and each Play again after a quit.
gw::engine::Program& FreshProgram() {
    startup = std::make_unique<gw::app::Startup>(
        gw::app::Startup::Progress{&store, false, gw::web::kNoStorageMessage});
    startup->offerShare = &gw::web::ShareText;
    return *startup;
}

}  // namespace

int main() {
    if (gw::web::StartWatchFromPage()) return 0;
    // index.html?daily: today's daily challenge (UTC) in place of the chosen level.
    if (emscripten_run_script_int("new URLSearchParams(location.search).has('daily') ? 1 : 0") != 0)
        OGameWindow::daily = gw::rules::DailyForTime(static_cast<std::int64_t>(emscripten_date_now()));
    gw::web::RunProgram(&FreshProgram);
    return 0;
}
