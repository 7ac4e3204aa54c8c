// Progress kept in the browser's storage: the desktop's state file, written and then synced to IndexedDB.
#include <memory>
#include <string>

#include "Js.h"
#include "WebBackend.h"
#include "storage/StateFileStore.h"
#include "storage/TScoresTable.h"

namespace gw::web {
namespace {

// Opens the browser storage behind the state folder, remembers whether that worked, and asks the
// page to sync it. Both requests report through a callback, so availability stays Unknown, which
// StateStorageAvailable reports as false, until the opening has answered.
enum class Availability { Unknown, Available, Missing };
Availability availability = Availability::Unknown;
bool toldPlayer = false;

// Kept on the heap because the answer may come after SyncStateStorage has returned; the callback
// takes ownership and deletes it.
struct PendingSave {
    void (*done)(void*, bool);
    void* arg;
};

void TellPlayerOnce() {
    if (toldPlayer) return;
    toldPlayer = true;
    ShowMessageBoxThen(kNoStorageMessage, "", nullptr, nullptr);
}

std::string StateFile() { return std::string(kStateFolder) + "state.dat"; }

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
            // Set before `ready` runs, so that a handler asking StateStorageAvailable gets the new
            // answer.
            availability = ok ? Availability::Available : Availability::Missing;
            if (o->ready != nullptr) o->ready(o->arg, ok != 0);
        },
        opening);
}

bool StateStorageAvailable() { return availability == Availability::Available; }

void SaveStateLine(const std::string& line, void (*done)(void* arg, bool kept), void* arg) {
    const auto finish = [&](bool kept) {
        if (done != nullptr) done(arg, kept);
    };
    if (availability != Availability::Available) {
        TellPlayerOnce();
        finish(false);
        return;
    }
    // The file is complete in the program's file system first (the crash-safe save), then handed over.
    if (!TScoresTable().Save(StateFile(), line)) {
        finish(false);
        return;
    }
    auto* pending = new PendingSave{done, arg};
    gw_js_storage_sync(
        [](void* p, int ok) {
            std::unique_ptr<PendingSave> s(static_cast<PendingSave*>(p));
            if (s->done != nullptr) s->done(s->arg, ok != 0);
        },
        pending);
}

bool LoadStateLine(std::string& line) {
    line.clear();
    if (availability != Availability::Available) return false;
    return TScoresTable().Load(StateFile(), line);
}

ProgressStore::LoadResult StateStore::Load(std::string& line) {
    line.clear();
    if (!StateStorageAvailable()) return LoadResult::kUnreadable;
    // The file in the program's file system is the desktop's, so the desktop's judgement applies.
    return StateFileStore(StateFile()).Load(line);
}

void StateStore::Save(const std::string& line, SaveDone done) {
    // Without storage the player was told at the start; a save only reports that it was not kept.
    if (!StateStorageAvailable()) {
        done(false);
        return;
    }
    auto* pending = new SaveDone(std::move(done));
    SaveStateLine(
        line,
        [](void* p, bool kept) {
            std::unique_ptr<SaveDone> d(static_cast<SaveDone*>(p));
            (*d)(kept);
        },
        pending);
}

}  // namespace gw::web

namespace gw::platform {

std::string StateFolder() { return web::kStateFolder; }

}  // namespace gw::platform
