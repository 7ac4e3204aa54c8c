// Judging an uploaded run: read it, hold it to the upload's limits and to what it must be (its level,
// for a daily challenge that day's start), replay it in the game's own rules and compare with its footer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Store.h"

namespace gw::server {

// The longest play a run may hold: its ticks' clocks span at most this.
inline constexpr std::uint32_t kMaxRunPlayMs = 60 * 60 * 1000;
// Runs one upload may carry: the ten levels' and one more (a daily challenge beside them).
inline constexpr std::size_t kMaxUploadRuns = 11;

// What the upload says the run is.
struct RunClaim {
    int level = 0;                             // 0: any level
    std::optional<std::uint64_t> randomState;  // a daily challenge's start
};

// The verdict on one run file: `level` and `levelTimeMs` as replayed (or as the file says when it
// was not replayed); `reason` says why it was refused, in a few plain words.
UploadedRun VerifyRun(const std::string& bytes, const RunClaim& claim);

// The level runs that make a published total verified: for each level 1 to 10 the verified run of
// that level in `upload` (the last sent when several), its time in whole seconds as the game keeps
// it, or 1000 for a level without one. Returns whether the times add up to `total`.
bool VerifiedTotal(const Upload& upload, int total, std::vector<LevelRun>& levels);

}  // namespace gw::server
