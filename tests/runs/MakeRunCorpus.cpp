// Makes the committed corpus of recorded runs (tests/rules/runs/): a scripted player plays every level
// in the real game window on the headless host, once to a win and once left unfinished by New, and the
// runs the game wrote are copied out with the replay hashes every build must reproduce.
// Usage: gw_make_run_corpus DATA_DIR OUT_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/OpenDialogs.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "game/Game.h"
#include "rules/PlainBody.h"
#include "rules/Replay.h"
#include "storage/StateFileStore.h"
#include "tests/rules/RunCorpus.h"
#include "tests/runs/Planner.h"

namespace fs = std::filesystem;
namespace headless = gw::headless;
using gw::rules::GameLogic;
using gw::rules::RunInput;

namespace {

std::uint32_t gClock = 1000;  // the headless clock, which this program alone moves
using gwtest::kTickMs;
using gwtest::Plan;
using gwtest::PlanLevel;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header the recorder will write for the level the window is about to start.
gw::rules::RunHeader HeaderBefore(OGameWindow& window, int level) {
    GameLogic& g = *window.Game();
    gw::rules::RunHeader h = gw::rules::RunHeader::Standard();
    h.level = level;
    h.randomState = g.random.State();
    h.mouseSpeedX = g.state.mouseSpeedX, h.mouseSpeedY = g.state.mouseSpeedY;
    h.lastCursorX = g.state.lastCursorX, h.lastCursorY = g.state.lastCursorY;
    h.firstClock = gClock + kTickMs;
    return h;
}

void Frame() {
    gClock += kTickMs;
    headless::AdvanceClock(kTickMs);
    gw::engine::FramePass();
}

void Move(OWindow* w, int x, int y) {
    headless::MouseMove(w->systemWindow, x, y);
    headless::DispatchPending();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: gw_make_run_corpus DATA_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path out = argv[2];
    const fs::path state = fs::temp_directory_path() / "gw_make_run_corpus";
    fs::remove_all(state);
    fs::create_directories(state);
    fs::create_directories(out);
    headless::SetScreenSize(1024, 768);
    headless::SetClock(1000);
    headless::UseRealClock(false);
    headless::SetDataFolder(std::string(argv[1]) + "/");
    headless::SetStateFolder(state.string() + "/");
    gw::engine::WindowCreation() = gw::engine::CreationSettings{};
    gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
    gw::engine::WindowCreation().styleFlags = 7;
    gw::engine::WindowCreation().requestedWidth = 800;
    gw::engine::WindowCreation().requestedHeight = 600;
    gw::storage::StateFileStore store((state / OGameWindow::kStateFileName).string());
    auto* window = new OGameWindow(store, gw::storage::SaveTracker{});
    if (window->errorCode != 0 || !window->Create()) {
        std::fputs("gw_make_run_corpus: the game window could not be made\n", stderr);
        return 1;
    }
    std::vector<std::string> lines;
    for (int level = 1; level <= gw::rules::kLevelCount; ++level) {
        // Won: the planner tries starts until one wins within the limit; each try leaves a run not won.
        Plan plan;
        for (int attempt = 0; attempt < 12 && !plan.won; ++attempt) {
            window->Game()->state.level = level;
            const gw::rules::RunHeader header = HeaderBefore(*window, level);
            plan = PlanLevel(header);
            std::printf("level %d attempt %d: %s in %zu ticks\n", level, attempt,
                        plan.won ? "won" : "not won", plan.pointer.size());
            std::fflush(stdout);
            if (!plan.won) {
                // Another start: the generator moves on as the level is started and left at once.
                window->StartLevel();
                continue;
            }
            window->StartLevel();
            int x = -1, y = -1;
            for (const auto& [px, py] : plan.pointer) {
                if (px != x || py != y) Move(window, px, py);
                x = px, y = py;
                Frame();
            }
        }
        if (!plan.won || !window->Game()->state.finished) {
            std::fprintf(stderr, "gw_make_run_corpus: level %d was not won\n", level);
            return 1;
        }
        const std::string name = "level-" + std::string(level < 10 ? "0" : "") + std::to_string(level);
        fs::copy_file(state / "runs" / (name + ".gwrun"), out / (name + "-won.gwrun"),
                      fs::copy_options::overwrite_existing);

        // Not won: the pointer wanders for ten seconds, then New ends the run.
        window->Game()->state.level = level;
        window->StartLevel();
        for (int t = 0; t < 400; ++t) {
            Move(window, 397 + ((t * 37 + level * 11) % 600) - 300, 250 + ((t * 53) % 400) - 200);
            Frame();
        }
        window->StartLevel();
        fs::copy_file(state / "runs" / "last.gwrun", out / (name + "-lost.gwrun"),
                      fs::copy_options::overwrite_existing);
        for (const char* kind : {"-won", "-lost"}) {
            const std::string file = name + kind + ".gwrun";
            lines.push_back(gwtest::CorpusLine(file, ReadAll(out / file)));
        }
    }
    window->Dispose();
    std::ofstream expected(out / "expected.txt");
    expected << gwtest::kCorpusHeading;
    for (const std::string& line : lines) expected << line << '\n';
    fs::remove_all(state);
    return 0;
}
