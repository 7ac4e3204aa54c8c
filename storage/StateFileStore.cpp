// Loading and saving the progress line through the state file, keeping files it cannot read intact.
#include "storage/StateFileStore.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "fileread/FileRead.h"
#include "storage/FileSync.h"
#include "storage/TScoresTable.h"

namespace gw::storage {

namespace fs = std::filesystem;

ProgressStore::LoadResult StateFileStore::Load(std::string& line) {
    line.clear();
    unreadable_ = false;
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (status.type() == fs::file_type::not_found) return LoadResult::kAbsent;
    // Only the content of a regular file we can open is ours to judge; anything else may hold progress
    // that this run cannot see.
    bool readable = !ec && fs::is_regular_file(status);
    if (readable) readable = static_cast<bool>(std::ifstream(path_, std::ios::binary));
    if (!readable) {
        unreadable_ = true;
        return LoadResult::kUnreadable;
    }
    return TScoresTable().Load(path_, line) ? LoadResult::kLoaded : LoadResult::kDamaged;
}

void StateFileStore::Save(const std::string& line, SaveDone done) {
    bool kept = false;
    if (!unreadable_) {
        // The replacement copies the old file's permissions; make sure they let the owner read it back.
        std::error_code ec;
        if (fs::is_regular_file(path_, ec)) {
            const fs::perms perms = fs::status(path_, ec).permissions();
            const fs::perms ownerRw = fs::perms::owner_read | fs::perms::owner_write;
            if (!ec && (perms & ownerRw) != ownerRw)
                fs::permissions(path_, ownerRw, fs::perm_options::add, ec);
        }
        kept = TScoresTable().Save(path_, line);
    }
    if (done) done(kept);
}

std::string StateFileStore::RunsFolder() const {
    const fs::path folder = fs::path(path_).parent_path() / kRunsFolder;
    return (folder / "").string();
}

void StateFileStore::SaveRun(const std::string& name, const std::string& bytes, SaveDone done) {
    bool kept = false;
    if (!unreadable_ && RunNameValid(name)) {
        std::error_code ec;
        const std::string folder = RunsFolder();
        fs::create_directories(folder, ec);
        kept = !ec && WriteFileAtomically(folder + name, bytes);
    }
    if (done) done(kept);
}

bool StateFileStore::LoadRun(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!RunNameValid(name)) return false;
    std::vector<std::uint8_t> data;
    if (!fileread::ReadRegularFile(RunsFolder() + name, kMaxRunFileBytes, data)) return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

}  // namespace gw::storage
