// The record of saves under way and of the newest one's outcome.
#include "storage/ProgressStore.h"

namespace gw::storage {

// Supplies the defaults for a store that keeps no runs, checks run names and tracks saves. Track
// counts a save in and returns a completion that counts it out. Both work on one mutex-guarded
// record, which the query methods read.
void ProgressStore::SaveRun(const std::string&, const std::string&, SaveDone done) {
    if (done) done(false);
}

bool ProgressStore::LoadRun(const std::string&, std::string& bytes) {
    bytes.clear();
    return false;
}

bool ProgressStore::RunNameValid(const std::string& name) {
    // The leading-dot test also refuses "..", and the loop refuses path separators, so a name
    // cannot leave the folder it is appended to.
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

ProgressStore::SaveDone SaveTracker::Track() {
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(record_->mutex);
        ++record_->underWay;
        // Numbering starts at 1, which leaves 0 free to mean that none has finished.
        sequence = ++record_->started;
    }
    return [record = record_, sequence](bool kept) {
        std::lock_guard lock(record->mutex);
        // Saves may finish out of order; what is stored is decided by the newest one to have finished.
        if (sequence > record->newestFinished) {
            // If save 2 finishes before save 1, then 1 > 2 fails and save 2's outcome stays.
            record->newestFinished = sequence;
            record->newestKept = kept;
        }
        // Outdated completions count down too, or WaitSettled would block forever.
        if (--record->underWay == 0) record->settled.notify_all();
    };
}

bool SaveTracker::Settled() const {
    std::lock_guard lock(record_->mutex);
    return record_->underWay == 0;
}

void SaveTracker::WaitSettled() const {
    std::unique_lock lock(record_->mutex);
    record_->settled.wait(lock, [&] { return record_->underWay == 0; });
}

std::optional<bool> SaveTracker::NewestKept() const {
    std::lock_guard lock(record_->mutex);
    if (record_->newestFinished == 0) return std::nullopt;
    return record_->newestKept;
}

}  // namespace gw::storage
