// The run file: what the encoder writes reads back, every refusal has its reason, a minute of play fits
// in 8 KB, and a run recorded on the rules replays to the state and outcome it ended with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/PlainBody.h"
#include "rules/Recorder.h"
#include "rules/Replay.h"
#include "rules/Run.h"
#include "storage/Crc32.h"
#include "tests/rules/TestGame.h"

namespace gw::rules {
namespace {

// Keeps what the recorder hands over, in memory.
class MemoryStore final : public storage::ProgressStore {
public:
    LoadResult Load(std::string& line) override {
        line.clear();
        return LoadResult::kAbsent;
    }
    void Save(const std::string&, SaveDone done) override {
        if (done) done(true);
    }
    void SaveRun(const std::string& name, const std::string& bytes, SaveDone done) override {
        runs.emplace_back(name, bytes);
        if (done) done(true);
    }
    std::vector<std::pair<std::string, std::string>> runs;
};

// Plays `ticks` ticks of 25 ms through the recorder as the game window does, the pointer following
// `pointer(t)` (moved before tick t when it changes); returns the file the recorder kept last.
template <typename Pointer>
std::string RecordOnRules(testing::TestGame& t, MemoryStore& store, int ticks, Pointer pointer) {
    t.game.store = &store;
    RunRecorder recorder;
    recorder.StartLevel(t.game, 594);
    std::uint32_t now = 5000;
    int lastX = -1, lastY = -1;
    for (int i = 1; i <= ticks && recorder.Recording(); ++i) {
        const auto [x, y] = pointer(i);
        if (x != lastX || y != lastY) {
            t.game.MouseMoved(x, y);
            recorder.Move(x, y);
            lastX = x, lastY = y;
        }
        now += 25;
        t.game.Tick(now, x, y);
        for (Body* atom : t.game.field.atoms) static_cast<PlainBody*>(atom)->Frame(now);
        recorder.Tick(t.game, now, x, y, true);
    }
    recorder.End(t.game);
    return store.runs.empty() ? std::string() : store.runs.back().second;
}

std::pair<int, int> Circling(int i) {
    // Always moving, at a varying pace: up to about 25 pixels a tick.
    const double a = i * 0.05 + std::sin(i * 0.013) * 2.0;
    return {397 + static_cast<int>(std::lround(300 * std::cos(a))),
            250 + static_cast<int>(std::lround(200 * std::sin(a)))};
}

TEST(RunFile, WhatTheEncoderWritesReadsBackMovesCollapsingIntoTheLastBeforeATick) {
    RunHeader header = RunHeader::Standard();
    header.level = 4;
    header.randomState = 0x0123456789ABCDEFull;
    header.lastCursorX = 100, header.lastCursorY = 200;
    header.mouseSpeedX = 7;
    RunEncoder encoder(header);
    encoder.Tick(4000000000u, 100, 200, false);  // near the clock's wrap
    encoder.Move(101, 199);                      // short
    encoder.Move(5, 5);                          // overridden by the next
    encoder.Move(110, 300);                      // medium
    encoder.Tick(4000000025u, 110, 300, true);
    encoder.Move(-3000, 9000);  // long, outside the window but within reach
    encoder.Tick(4000000025u + 40000u, -2990, 9001, true);
    encoder.Tick(300000u, 0, 0, true);  // the clock wrapped: a step of a little under 300 s
    RunOutcome outcome{true, 1234, 0, 0xFEEDull};
    const std::string bytes = encoder.Finish(outcome);

    RecordedRun run;
    ASSERT_EQ(ReadRun(bytes, run), RunRefusal::kNone);
    EXPECT_EQ(run.header.level, 4);
    EXPECT_EQ(run.header.randomState, 0x0123456789ABCDEFull);
    EXPECT_EQ(run.header.mouseSpeedX, 7);
    EXPECT_EQ(run.header.firstClock, 4000000000u);
    EXPECT_EQ(run.header.verticalBars[2][1], 160);
    using K = RunInput::Kind;
    struct Want {
        K kind;
        int x, y;
        std::uint32_t clock;
        bool frame;
    } const want[] = {
        {K::kTick, 100, 200, 4000000000u, false},   {K::kMove, 110, 300, 0, false},
        {K::kTick, 110, 300, 4000000025u, true},    {K::kMove, -3000, 9000, 0, false},
        {K::kTick, -2990, 9001, 4000040025u, true}, {K::kTick, 0, 0, 300000u, true},
    };
    ASSERT_EQ(run.inputs.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.inputs[i].kind, want[i].kind);
        EXPECT_EQ(run.inputs[i].x, want[i].x);
        EXPECT_EQ(run.inputs[i].y, want[i].y);
        if (want[i].kind == K::kTick) {
            EXPECT_EQ(run.inputs[i].clock, want[i].clock);
            EXPECT_EQ(run.inputs[i].frame, want[i].frame);
        }
    }
    EXPECT_TRUE(run.outcome.won);
    EXPECT_EQ(run.outcome.levelTimeMs, 1234);
    EXPECT_EQ(run.outcome.ticks, 4u);
    EXPECT_EQ(run.outcome.finalHash, 0xFEEDull);
    EXPECT_EQ(WriteRun(run), bytes);
}

// Re-seals a changed file with a valid CRC, so that the check behind it is the one that answers.
std::string Sealed(std::string bytes) {
    bytes.resize(bytes.size() - 4);
    const std::uint32_t crc =
        storage::Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

std::string Encoded(const RunHeader& header, const std::vector<RunInput>& inputs, RunOutcome outcome = {}) {
    RecordedRun run;
    run.header = header;
    run.inputs = inputs;
    run.outcome = outcome;
    return WriteRun(run);
}

TEST(RunFile, RefusesDamagedForeignAndImpossibleFilesWithTheirReason) {
    const RunHeader standard = RunHeader::Standard();
    const RunInput tick{RunInput::Kind::kTick, 397, 250, 1000, true};
    const std::string good = Encoded(standard, {tick, {RunInput::Kind::kTick, 397, 250, 1025, true}});
    RecordedRun run;
    ASSERT_EQ(ReadRun(good, run), RunRefusal::kNone);

    RunHeader level11 = standard;
    level11.level = 11;
    RunHeader hugeAtom = standard;
    hugeAtom.atom = {{800, 20}};
    std::string badVersion = good;
    badVersion[4] = 2;
    std::string badRules = good;
    badRules[6] = 9;
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string unknownRecord = good;
    unknownRecord[98] = static_cast<char>(0xF0);  // the first input record
    std::string wrongCount = good;
    wrongCount[good.size() - 4 - 12] = 5;  // the footer's tick count
    std::string trailing = good + "x";

    struct Case {
        const char* what;
        std::string bytes;
        RunRefusal refusal;
    } const cases[] = {
        {"empty", "", RunRefusal::kTruncated},
        {"cut in the header", good.substr(0, 40), RunRefusal::kTruncated},
        {"cut in the footer", good.substr(0, good.size() - 3), RunRefusal::kTruncated},
        {"foreign", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0'), RunRefusal::kNotARun},
        {"bytes after the end", Sealed(trailing), RunRefusal::kNotARun},
        {"oversized", std::string(kMaxRunBytes + 1, 'G'), RunRefusal::kTooLarge},
        {"a flipped bit", flipped, RunRefusal::kBadChecksum},
        {"format version 2", badVersion, RunRefusal::kWrongVersion},
        {"other rules", badRules, RunRefusal::kWrongVersion},
        {"level 11", Encoded(level11, {tick}), RunRefusal::kBadHeader},
        {"an atom wider than the playfield", Encoded(hugeAtom, {tick}), RunRefusal::kBadHeader},
        {"an unknown record", Sealed(unknownRecord), RunRefusal::kBadInput},
        {"a clock that goes back", Encoded(standard, {tick, {RunInput::Kind::kTick, 397, 250, 999, true}}),
         RunRefusal::kClockBackwards},
        {"a pointer beyond reach",
         Encoded(standard, {tick, {RunInput::Kind::kMove, 397, 250 + 594 + kPointerReach + 1}}),
         RunRefusal::kPointerOutside},
        {"a tick count that differs", Sealed(wrongCount), RunRefusal::kOutcomeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadRun(c.bytes, run), c.refusal) << RefusalText(ReadRun(c.bytes, run));
        EXPECT_STRNE(RefusalText(c.refusal), "");
    }
}

TEST(RunFile, AMinuteOfPlayWithThePointerAlwaysMovingFitsInEightKilobytes) {
    testing::TestGame t(5);
    MemoryStore store;
    const std::string bytes = RecordOnRules(t, store, 60 * 40, Circling);
    RecordedRun run;
    ASSERT_EQ(ReadRun(bytes, run), RunRefusal::kNone);
    EXPECT_EQ(run.outcome.ticks, 2400u);
    EXPECT_LE(bytes.size(), 8192u);
    std::printf("a minute of play with the pointer always moving: %zu bytes\n", bytes.size());
}

TEST(RunReplay, ARecordedRunReplaysToTheStateItEndedWithAndATamperedOneDoesNot) {
    testing::TestGame t(9);
    MemoryStore store;
    const std::string bytes = RecordOnRules(t, store, 1200, Circling);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(store.runs.back().first, "last.gwrun");
    ReplayResult result;
    ASSERT_EQ(ReplayFile(bytes, result), RunRefusal::kNone);
    EXPECT_TRUE(result.matches);
    EXPECT_EQ(result.ticks, 1200u);
    EXPECT_EQ(result.finalHash, StateHash(t.game));
    EXPECT_EQ(result.levelTimeMs, t.game.state.elapsed);
    EXPECT_EQ(result.level, 9);

    // The same inputs with the holes of every move 40 pixels lower play to another state.
    RecordedRun run;
    ASSERT_EQ(ReadRun(bytes, run), RunRefusal::kNone);
    for (RunInput& input : run.inputs) {
        if (input.kind == RunInput::Kind::kMove) input.y += 40;
    }
    EXPECT_FALSE(Replay(run).matches);
}

TEST(RunReplay, AWinEndsTheRunAndANewBestTimeKeepsItUnderTheLevelsName) {
    // Level 1 on the rules with the colour 1 atoms put in the closed-off room at once: the first tick wins.
    testing::TestGame t(1);
    MemoryStore store;
    t.game.store = &store;
    RunRecorder recorder;
    recorder.StartLevel(t.game, 594);
    t.RemoveAtoms();
    for (int i = 0; i < 3; ++i) t.AddAtom(50.0f + 60 * i, 100.0f, 0.0f, 2.0f, 1);
    for (int i = 0; i < 3; ++i) t.AddAtom(500.0f + 60 * i, 100.0f, 0.0f, 2.0f, 2);
    // The atoms were placed behind the recorder's back, so this run is not one to replay; what counts
    // here is what is kept and under which names.
    t.game.Tick(100, 397, 250);
    recorder.Tick(t.game, 100, 397, 250, true);
    ASSERT_TRUE(t.game.state.finished);
    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(store.runs.size(), 2u);
    EXPECT_EQ(store.runs[0].first, "last.gwrun");
    EXPECT_EQ(store.runs[1].first, "level-01.gwrun");
    RecordedRun run;
    ASSERT_EQ(ReadRun(store.runs[1].second, run), RunRefusal::kNone);
    EXPECT_TRUE(run.outcome.won);

    // The same time again is no new best: only the last run is kept.
    store.runs.clear();
    recorder.StartLevel(t.game, 594);
    t.RemoveAtoms();
    for (int i = 0; i < 3; ++i) t.AddAtom(50.0f + 60 * i, 100.0f, 0.0f, 2.0f, 1);
    t.game.Tick(200, 397, 250);
    recorder.Tick(t.game, 200, 397, 250, true);
    ASSERT_EQ(store.runs.size(), 1u);
    EXPECT_EQ(store.runs[0].first, "last.gwrun");

    // A level left before its first tick keeps nothing; one left after it keeps a run not won.
    store.runs.clear();
    recorder.StartLevel(t.game, 594);
    recorder.StartLevel(t.game, 594);
    EXPECT_TRUE(store.runs.empty());
    t.game.Tick(300, 397, 250);
    recorder.Tick(t.game, 300, 397, 250, true);
    recorder.End(t.game);
    ASSERT_EQ(store.runs.size(), 1u);
    ASSERT_EQ(ReadRun(store.runs[0].second, run), RunRefusal::kNone);
    EXPECT_FALSE(run.outcome.won);
}

}  // namespace
}  // namespace gw::rules
