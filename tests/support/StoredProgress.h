// The progress a state file holds, read and written through the desktop's progress store: what the
// next run of the game would load, or what an earlier run would have left.
#pragma once

#include <string>

#include "rules/Progress.h"
#include "storage/StateFileStore.h"

namespace gwtest {

// Reads the progress line stored at `path` into `progress` (see ParseProgressLine); false, leaving
// `progress` as it was, unless the store loaded a line.
inline bool LoadStoredProgress(const std::string& path, gw::rules::Progress& progress) {
    std::string line;
    if (gw::storage::StateFileStore(path).Load(line) != gw::storage::ProgressStore::LoadResult::kLoaded)
        return false;
    gw::rules::ParseProgressLine(line, progress);
    return true;
}

// Keeps `progress` at `path` as the game's save does; whether the store reported it kept.
inline bool SaveStoredProgress(const std::string& path, const gw::rules::Progress& progress) {
    bool kept = false;
    gw::storage::StateFileStore(path).Save(gw::rules::FormatProgressLine(progress),
                                           [&kept](bool k) { kept = k; });
    return kept;
}

}  // namespace gwtest
