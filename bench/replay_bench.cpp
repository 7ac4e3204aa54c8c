// Replaying the committed run corpus from its files (read, checked, played, hashed), against playing the
// same inputs already decoded; the counter "times_real_time" says how much faster than it was played.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Baseline.h"
#include "rules/Replay.h"

namespace {

struct Corpus {
    std::vector<std::string> files;
    std::vector<gw::rules::RecordedRun> runs;
    double playedMs = 0;  // the time the runs took to play, from first tick to last
    std::uint64_t ticks = 0;
};

// The static local is filled on the first call and shared afterwards, so file reading and decoding
// stay outside the timed loops.
const Corpus& LoadCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        std::ifstream list(std::string(GW_RUN_CORPUS_DIR) + "/expected.txt");
        for (std::string line; std::getline(list, line);) {
            if (line.empty() || line[0] == '#') continue;
            // The file name is the text before the first space; with no space, find gives npos and
            // substr keeps the whole line.
            std::ifstream in(std::string(GW_RUN_CORPUS_DIR) + "/" + line.substr(0, line.find(' ')),
                             std::ios::binary);
            c.files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            gw::rules::RecordedRun run;
            if (gw::rules::ReadRun(c.files.back(), run) != gw::rules::RunRefusal::kNone) continue;
            // Clocks are in milliseconds, and 25 is added for the last tick: a first clock of 1000
            // and a last of 3000 count as 2025. back() needs a run with at least one input.
            c.playedMs += run.inputs.back().clock - run.header.firstClock + 25.0;
            c.ticks += run.outcome.ticks;
            c.runs.push_back(std::move(run));
        }
        return c;
    }();
    return corpus;
}

void ReplayFiles(const Corpus& c) {
    for (const std::string& file : c.files) {
        gw::rules::ReplayResult result;
        benchmark::DoNotOptimize(gw::rules::ReplayFile(file, result));
        benchmark::DoNotOptimize(result.finalHash);
    }
}

// Each run gets a new player built from its header, so no game state carries over; reading elapsed
// keeps the play from being optimised away.
void PlayDecoded(const Corpus& c) {
    for (const gw::rules::RecordedRun& run : c.runs) {
        gw::rules::RunPlayer player(run.header);
        for (const gw::rules::RunInput& input : run.inputs) player.Play(input);
        benchmark::DoNotOptimize(player.Game().state.elapsed);
    }
}

void BM_ReplayCorpus(benchmark::State& state) {
    const Corpus& c = LoadCorpus();
    for (auto _ : state) ReplayFiles(c);
    // The ratio comes from this separate paired timing, not from the loop above.
    const auto [replay, decoded] = gw::bench::BestPairedNanoseconds(
        1, [&] { ReplayFiles(c); }, [&] { PlayDecoded(c); }, 5);
    state.counters["ratio"] = replay / decoded;
    // Played milliseconds become nanoseconds before dividing: 60000 ms replayed in 30000000 ns
    // gives 2000.
    state.counters["times_real_time"] = c.playedMs * 1e6 / replay;
    state.counters["ticks_per_second"] = static_cast<double>(c.ticks) * 1e9 / replay;
}
BENCHMARK(BM_ReplayCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
