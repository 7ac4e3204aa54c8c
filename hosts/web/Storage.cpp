// The browser's storage for progress: a folder of the program's file system kept in IndexedDB.
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>

#include "Js.h"
#include "WebBackend.h"

namespace gw::web {
namespace {

enum class Availability { Unknown, Available, Missing };
Availability availability = Availability::Unknown;
bool toldPlayer = false;

struct PendingSave {
    void (*done)(void*, bool);
    void* arg;
};

}  // namespace

void OpenStateStorage(void (*ready)(void* arg, bool available), void* arg) {
    struct Opening {
        void (*ready)(void*, bool);
        void* arg;
    };
    auto* opening = new Opening{ready, arg};
    gw_js_storage_open(
        kStateFolder,
        [](void* p, int ok) {
            std::unique_ptr<Opening> o(static_cast<Opening*>(p));
            availability = ok ? Availability::Available : Availability::Missing;
            if (o->ready != nullptr) o->ready(o->arg, ok != 0);
        },
        opening);
}

bool StateStorageAvailable() { return availability == Availability::Available; }

void TellNoStorageOnce() {
    if (toldPlayer) return;
    toldPlayer = true;
    ShowMessageBoxThen(kNoStorageMessage, "", nullptr, nullptr);
}

void SyncStateStorage(void (*done)(void* arg, bool kept), void* arg) {
    auto* pending = new PendingSave{done, arg};
    gw_js_storage_sync(
        [](void* p, int ok) {
            std::unique_ptr<PendingSave> s(static_cast<PendingSave*>(p));
            if (s->done != nullptr) s->done(s->arg, ok != 0);
        },
        pending);
}

}  // namespace gw::web

namespace gw::platform {

// Made when missing, as on the desktops; the browser's storage is mounted over it when it opens.
std::string StateFolder() {
    std::error_code ignored;
    std::filesystem::create_directories(web::kStateFolder, ignored);
    return web::kStateFolder;
}

}  // namespace gw::platform
