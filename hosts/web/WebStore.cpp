// Progress kept in the browser's storage: the desktop's state file in the storage folder, written
// crash-safe and then handed to the browser.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/web/WebHost.h"
#include "hosts/web/WebBackend.h"
#include "fileread/FileRead.h"
#include "storage/FileSync.h"
#include "storage/StateFileStore.h"
#include "storage/TScoresTable.h"

namespace gw::web {
namespace {

std::string StateFile() { return std::string(kStateFolder) + "state.dat"; }

// The browser's storage holds records, not files: one that says "folder" where the progress file
// belongs was not written by this program and holds no progress. It goes, so that the load finds a
// damaged file and the next save can put the file in its place.
bool DropFolderAtStateFile() {
    std::error_code ec;
    if (!std::filesystem::is_directory(StateFile(), ec)) return false;
    std::filesystem::remove_all(StateFile(), ec);
    return true;
}

}  // namespace

void SaveStateLine(const std::string& line, void (*done)(void* arg, bool kept), void* arg) {
    if (!StateStorageAvailable()) {
        TellNoStorageOnce();
        if (done != nullptr) done(arg, false);
        return;
    }
    // The file is complete in the program's file system first (the crash-safe save), then handed over.
    if (!storage::TScoresTable().Save(StateFile(), line)) {
        if (done != nullptr) done(arg, false);
        return;
    }
    SyncStateStorage(done, arg);
}

bool LoadStateLine(std::string& line) {
    line.clear();
    if (!StateStorageAvailable()) return false;
    if (DropFolderAtStateFile()) return false;
    return storage::TScoresTable().Load(StateFile(), line);
}

storage::ProgressStore::LoadResult StateStore::Load(std::string& line) {
    line.clear();
    if (!StateStorageAvailable()) return LoadResult::kUnreadable;
    if (DropFolderAtStateFile()) return LoadResult::kDamaged;
    // The file in the program's file system is the desktop's, so the desktop's judgement applies.
    return storage::StateFileStore(StateFile()).Load(line);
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

bool StateStore::LoadRun(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!StateStorageAvailable() || !RunNameValid(name)) return false;
    std::vector<std::uint8_t> data;
    if (!fileread::ReadRegularFile(std::string(kStateFolder) + kRunsFolder + "/" + name, kMaxRunFileBytes,
                                   data))
        return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

void StateStore::SaveRun(const std::string& name, const std::string& bytes, SaveDone done) {
    if (!StateStorageAvailable() || !RunNameValid(name)) {
        if (done) done(false);
        return;
    }
    // The file system is the page's own memory until the browser is handed it; the runs live in the
    // same storage folder as the state file, so one hand-over keeps both.
    const std::string folder = std::string(kStateFolder) + kRunsFolder + "/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !storage::WriteFileAtomically(folder + name, bytes)) {
        if (done) done(false);
        return;
    }
    auto* pending = new SaveDone(std::move(done));
    SyncStateStorage(
        [](void* p, bool kept) {
            std::unique_ptr<SaveDone> d(static_cast<SaveDone*>(p));
            if (*d) (*d)(kept);
        },
        pending);
}

}  // namespace gw::web
