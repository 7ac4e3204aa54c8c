// The corpus of recorded runs (tests/rules/runs/) and the line of expected.txt that each must replay to on
// every build: ticks, won, level time, final state hash and a digest of every tick's state hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "rules/Replay.h"

namespace gwtest {

inline constexpr const char* kCorpusHeading =
    "# run file, ticks, won, level time (ms), final state hash, FNV-1a of every tick's state hash\n";

struct CorpusReplay {
    gw::rules::RunRefusal refusal = gw::rules::RunRefusal::kNone;
    gw::rules::ReplayResult result;
    std::uint64_t tickDigest = 0xCBF29CE484222325ull;
};

inline CorpusReplay ReplayForCorpus(const std::string& bytes) {
    CorpusReplay replay;
    gw::rules::RecordedRun run;
    replay.refusal = gw::rules::ReadRun(bytes, run);
    if (replay.refusal != gw::rules::RunRefusal::kNone) return replay;
    replay.result = gw::rules::Replay(run, [&](std::uint32_t, const gw::rules::GameLogic& game) {
        const std::uint64_t hash = gw::rules::StateHash(game);
        for (int i = 0; i < 8; ++i) {
            replay.tickDigest ^= (hash >> (8 * i)) & 0xFF;
            replay.tickDigest *= 0x100000001B3ull;
        }
    });
    return replay;
}

// "name ticks won time final digest", the hashes in hexadecimal.
inline std::string CorpusLine(const std::string& name, const std::string& bytes) {
    const CorpusReplay r = ReplayForCorpus(bytes);
    char line[256];
    std::snprintf(line, sizeof line, "%s %u %d %d %016llx %016llx", name.c_str(), r.result.ticks,
                  r.result.won ? 1 : 0, static_cast<int>(r.result.levelTimeMs),
                  static_cast<unsigned long long>(r.result.finalHash),
                  static_cast<unsigned long long>(r.tickDigest));
    return line;
}

}  // namespace gwtest
