// The browser program's entry point: the start-up stages on the page's host, with progress in the
// browser's storage. main returns at once; the page's callbacks run the program from then on.
#include "app/Startup.h"
#include "app/WebHost.h"
#include "engine/platform/web/WebBackend.h"

int main() {
    if (gw::web::StartWatchFromPage()) return 0;
    // The page keeps the program alive after main returns, so these live as long as it does.
    static gw::web::StateStore store;
    static OStartup startup(OStartup::Progress{&store, false, gw::web::kNoStorageMessage});
    gw::web::RunProgram(startup);
    return 0;
}
