// The progress store of the desktops: the enciphered state file at a path, read and written in the
// calling thread.
#pragma once

#include <string>

#include "storage/ProgressStore.h"

namespace gw::storage {

class StateFileStore final : public ProgressStore {
public:
    explicit StateFileStore(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // kAbsent when nothing is at the path; kUnreadable when something is there that is not a regular
    // file or cannot be opened for reading (no permission, a folder, a device); kDamaged when the file
    // was read but TScoresTable refused it (the checksum message is printed as for every load).
    LoadResult Load(std::string& line) override;

    // Writes the file crash-safely through TScoresTable and calls `done` before returning. After a load
    // that found the file unreadable every save fails without touching it, so a file the program could
    // not read never loses the progress it may hold. A file that is replaced keeps its permissions, with
    // owner read and write added: progress the owner cannot read back would be lost at the next run.
    void Save(const std::string& line, SaveDone done) override;

    // Writes runs/<name> beside the state file, creating the folder, crash-safely, and calls `done` before
    // returning. Nothing is written beside a state file that could not be read.
    void SaveRun(const std::string& name, const std::string& bytes, SaveDone done) override;
    bool LoadRun(const std::string& name, std::string& bytes) override;
    // The folder SaveRun writes into: "runs" beside the state file, ending in a separator.
    std::string RunsFolder() const;

private:
    std::string path_;
    bool unreadable_ = false;
};

}  // namespace gw::storage
