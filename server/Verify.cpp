// Replays an uploaded run with the rules library gwsim links and says whether it reproduces the win
// and the time its footer claims.
#include "Verify.h"

#include <array>

#include "rules/Replay.h"
#include "rules/Run.h"

namespace gw::server {

// Decides whether uploaded runs count, first singly and then as a published total. VerifyRun goes
// through its checks in order and returns at the first that fails, with the reason set and
// `verified` still false; the replay comes after the checks that need just the file and the claim.
// VerifiedTotal then works on the verdicts gathered in an Upload and replays nothing itself. It
// copies run numbers into its result, so the runs must have been given theirs by the store before.
UploadedRun VerifyRun(const std::string& bytes, const RunClaim& claim) {
    UploadedRun verdict;
    verdict.level = claim.level;
    if (bytes.size() > gw::rules::kMaxRunBytes) {
        verdict.reason = "bad file: larger than 1 MiB, the most a run may be";
        return verdict;
    }
    gw::rules::RecordedRun run;
    const gw::rules::RunRefusal refusal = gw::rules::ReadRun(bytes, run);
    if (refusal != gw::rules::RunRefusal::kNone) {
        verdict.reason = std::string("bad file: ") + gw::rules::RefusalText(refusal);
        return verdict;
    }
    verdict.level = run.header.level;
    // Until the replay agrees this is the footer's own claim, kept so that a refusal from here on
    // still carries a level and time.
    verdict.levelTimeMs = run.outcome.levelTimeMs;
    // The reader holds the clocks to rising order, so the last tick's is the latest.
    std::uint32_t lastClock = run.header.firstClock;
    // Searching from the back finds the last tick without walking the whole run; a run with no
    // tick keeps firstClock and spans 0.
    for (auto it = run.inputs.rbegin(); it != run.inputs.rend(); ++it) {
        if (it->kind == gw::rules::RunInput::Kind::kTick) {
            lastClock = it->clock;
            break;
        }
    }
    // Exactly 3,600,000 ms still passes. Checking the span before Replay keeps an overlong run
    // from being replayed at all.
    if (lastClock - run.header.firstClock > kMaxRunPlayMs) {
        verdict.reason = "too long: more than an hour of play";
        return verdict;
    }
    if (claim.level != 0 && run.header.level != claim.level) {
        verdict.reason = "wrong level: the run is of level " + std::to_string(run.header.level) + ", not " +
                         std::to_string(claim.level);
        return verdict;
    }
    // An unset randomState skips this check, while a set value of 0 is still compared.
    if (claim.randomState && run.header.randomState != *claim.randomState) {
        verdict.reason = "wrong start: the run does not start from the day's challenge";
        return verdict;
    }
    if (!run.outcome.won) {
        verdict.reason = "not a win";
        return verdict;
    }
    const gw::rules::ReplayResult replayed = gw::rules::Replay(run);
    if (!replayed.won) {
        verdict.reason = "not a win: replayed, the run does not reach one";
        return verdict;
    }
    if (replayed.levelTimeMs != run.outcome.levelTimeMs) {
        verdict.reason = "time differs: replayed, the run wins at " + std::to_string(replayed.levelTimeMs) +
                         " ms, not at " + std::to_string(run.outcome.levelTimeMs) + " ms";
        return verdict;
    }
    // An equal time is not enough: the end state and the tick count must match the footer too.
    if (replayed.finalHash != run.outcome.finalHash || replayed.ticks != run.outcome.ticks) {
        verdict.reason = "state differs: replayed, the run ends in another state than its footer says";
        return verdict;
    }
    verdict.levelTimeMs = replayed.levelTimeMs;
    verdict.verified = true;
    // Bytes and play identity are filled in just here, so a refused run carries neither.
    verdict.bytes = bytes;
    verdict.play = replayed.playHash;
    return verdict;
}

// `levels` is filled even when the result is false, so use it only after true. Ten untouched
// levels give 10000 and an empty list.
bool VerifiedTotal(const Upload& upload, int total, std::vector<LevelRun>& levels) {
    levels.clear();
    // These point into upload.runs, which must not change while they are used. A later run of the
    // same level replaces the earlier one, even if it is slower.
    std::array<const UploadedRun*, 10> byLevel{};
    for (const UploadedRun& run : upload.runs)
        if (run.verified && run.level >= 1 && run.level <= 10)
            byLevel[static_cast<std::size_t>(run.level - 1)] = &run;
    int sum = 0;
    for (int level = 1; level <= 10; ++level) {
        const UploadedRun* run = byLevel[static_cast<std::size_t>(level - 1)];
        // A win of 1000 seconds or more never became a best time.
        if (run && run->levelTimeMs / 1000 < 1000) {
            // Division drops the fraction: 83999 ms counts as 83, and with nine levels missing the
            // sum is 9083. The list keeps the full milliseconds.
            sum += run->levelTimeMs / 1000;
            levels.push_back({level, run->levelTimeMs, run->id});
        } else {
            sum += 1000;
        }
    }
    return sum == total;
}

}  // namespace gw::server
