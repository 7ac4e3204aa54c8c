// What a win costs the frame thread: handing the progress line to the program's store (the saving
// thread in front of the state file), against writing and syncing the state file in place, as a
// save on the frame thread would, measured in the same run on the same folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "storage/BackgroundStore.h"
#include "storage/StateFileStore.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kLine = "4\t1\t45\t61\t80\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t";

// A fresh folder for the benchmark's state file, removed when the benchmark ends.
struct Folder {
    Folder()
        : path(fs::temp_directory_path() / ("gw_bench_progress_" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Milliseconds of one synchronous save (write, sync, rename, sync of the folder): mean and worst of 20.
std::pair<double, double> InPlaceSaveMs(const fs::path& folder) {
    gw::storage::StateFileStore file((folder / "baseline.dat").string());
    double total = 0, worst = 0;
    constexpr int kSaves = 20;
    for (int i = 0; i < kSaves; ++i) {
        const auto start = Clock::now();
        file.Save(kLine, [](bool kept) { benchmark::DoNotOptimize(kept); });
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total += ms;
        worst = std::max(worst, ms);
    }
    return {total / kSaves, worst};
}

void BM_ProgressSaveAtAWin(benchmark::State& state) {
    Folder folder;
    const auto [baselineMs, baselineWorstMs] = InPlaceSaveMs(folder.path);
    gw::storage::StateFileStore file((folder.path / "state.dat").string());
    gw::storage::BackgroundStore store(file);
    gw::storage::SaveTracker saves;
    double worst = 0, total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        store.Save(kLine, saves.Track());  // what the tick under the engine lock pays
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds * 1000;
        worst = std::max(worst, seconds * 1000);
        saves.WaitSettled();  // one win at a time, as in play
    }
    const double meanMs = total / static_cast<double>(state.iterations());
    state.counters["ratio"] = meanMs / baselineMs;
    state.counters["worst_ms"] = worst;
    state.counters["in_place_mean_ms"] = baselineMs;
    state.counters["in_place_worst_ms"] = baselineWorstMs;
    state.counters["kept"] = saves.NewestKept().value_or(false) ? 1 : 0;
}
BENCHMARK(BM_ProgressSaveAtAWin)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace
