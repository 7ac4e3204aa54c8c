// The committed corpus of runs recorded by the game window (tests/rules/runs/, made by
// tests/runs/MakeRunCorpus.cpp): every build replays each run to the same state at every tick, the
// same outcome and the same final state as the build that recorded it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/rules/RunCorpus.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RunCorpus, EveryRunReplaysToTheHashesOfEveryTickThatItsRecordingGave) {
    const std::string folder = GW_RUN_CORPUS_DIR;
    std::istringstream expected(ReadAll(folder + "/expected.txt"));
    std::string line;
    int runs = 0, won = 0;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string name = line.substr(0, line.find(' '));
        SCOPED_TRACE(name);
        const std::string bytes = ReadAll(folder + "/" + name);
        const gwtest::CorpusReplay replay = gwtest::ReplayForCorpus(bytes);
        ASSERT_EQ(replay.refusal, gw::rules::RunRefusal::kNone) << gw::rules::RefusalText(replay.refusal);
        EXPECT_TRUE(replay.result.matches) << "the replay does not end as the recording did";
        EXPECT_EQ(gwtest::CorpusLine(name, bytes), line);
        ++runs;
        won += replay.result.won ? 1 : 0;
    }
    // All ten levels, each won once and left once.
    EXPECT_EQ(runs, 20);
    EXPECT_EQ(won, 10);
}

}  // namespace
