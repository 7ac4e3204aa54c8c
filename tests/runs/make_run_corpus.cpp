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

#include "dialogs/Opendialogs.h"
#include "engine/Oframe.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "game/Game.h"
#include "rules/PlainBody.h"
#include "rules/Replay.h"
#include "tests/rules/RunCorpus.h"

namespace fs = std::filesystem;
namespace headless = gw::headless;
using gw::game::Body;
using gw::game::GameLogic;
using gw::game::PlainBody;
using gw::game::RunInput;

namespace {

constexpr std::uint32_t kTickMs = 25;
std::uint32_t gClock = 1000;       // the headless clock, which this program alone moves
constexpr int kDecisionTicks = 8;  // the player reconsiders the pointer this often
constexpr int kLookahead = 48;     // ticks each choice is played ahead
constexpr int kMaxTicks = 12000;   // five minutes: a level not won by then is tried with another start

// A plain game to plan on: the rules on plain bodies, copied from another at will.
class Sim {
public:
    explicit Sim(const gw::game::RunHeader& header) : player_(header), clock_(header.firstClock) {}

    void CopyFrom(const Sim& other) {
        GameLogic& g = player_.Game();
        const GameLogic& o = const_cast<Sim&>(other).player_.Game();
        g.state = o.state;
        CopyBodies(g.field.atoms, o.field.atoms);
        CopyBodies(g.field.verticalHoles, o.field.verticalHoles);
        CopyBodies(g.field.horizontalHoles, o.field.horizontalHoles);
        for (std::size_t i = 0; i < g.field.rooms.size(); ++i) {
            g.field.rooms[i].colour = o.field.rooms[i].colour;
            g.field.rooms[i].count = o.field.rooms[i].count;
            g.field.rooms[i].closed = o.field.rooms[i].closed;
        }
        clock_ = other.clock_;
        x_ = other.x_, y_ = other.y_;
        started_ = other.started_;
    }

    void Step(int x, int y) {
        if (!started_ || x != x_ || y != y_) player_.Play({RunInput::Kind::kMove, x, y, 0, false});
        if (started_) clock_ += kTickMs;
        started_ = true;
        x_ = x, y_ = y;
        player_.Play({RunInput::Kind::kTick, x, y, clock_, true});
    }

    const GameLogic& Game() { return player_.Game(); }

private:
    static void CopyBodies(std::vector<Body*>& to, const std::vector<Body*>& from) {
        for (std::size_t i = 0; i < to.size(); ++i)
            *static_cast<PlainBody*>(to[i]) = *static_cast<PlainBody*>(from[i]);
    }
    gw::game::RunPlayer player_;
    std::uint32_t clock_;
    int x_ = 0, y_ = 0;
    bool started_ = false;
};

// How close the level is to being won: closed rooms first, then the open rooms, each given a colour of
// its own (the best such choice), holding many atoms of it and few of the others.
double Score(const GameLogic& g) {
    if (g.state.finished) return 1e12;
    const float w = g.field.atomWidth;
    const auto& rooms = g.field.rooms;
    int counts[8][5] = {};
    int totals[8] = {};
    bool taken[5] = {};
    std::vector<int> open;
    for (std::size_t r = 0; r < rooms.size() && r < 8; ++r) {
        const auto& room = rooms[r];
        if (room.closed) {
            if (room.colour >= 1 && room.colour <= 4) taken[room.colour] = true;
            continue;
        }
        open.push_back(static_cast<int>(r));
        for (const Body* atom : g.field.atoms) {
            const float x = atom->X(), y = atom->Y();
            if (x + w >= room.left && x <= room.right && y + w >= room.top && y <= room.bottom) {
                ++counts[r][atom->Tag()];
                ++totals[r];
            }
        }
    }
    const int colours = g.state.colours, full = g.state.atomsPerColour;
    double best = -1e18;
    // Every way of giving the open rooms distinct free colours (or none).
    std::vector<int> pick(open.size(), 0);
    for (;;) {
        bool distinct = true;
        bool used[5] = {};
        for (int c : pick) {
            if (c == 0) continue;
            if (used[c] || taken[c]) distinct = false;
            used[c] = true;
        }
        if (distinct) {
            double score = 0;
            for (std::size_t i = 0; i < open.size(); ++i) {
                const int r = open[i], c = pick[i];
                if (c == 0) continue;
                const int own = counts[r][c], foreign = totals[r] - own;
                score += 10.0 * own * own - 60.0 * foreign;
                if (own == full && foreign == 0) score += 1e5;
            }
            best = std::max(best, score);
        }
        std::size_t i = 0;
        for (; i < pick.size(); ++i) {
            if (++pick[i] <= colours) break;
            pick[i] = 0;
        }
        if (i == pick.size()) break;
    }
    return 1e6 * g.state.closedCount + best;
}

struct Plan {
    std::vector<std::pair<int, int>> pointer;  // one position per tick
    bool won = false;
};

// Plays the level from `header` on plain bodies, choosing every few ticks the pointer whose next
// ticks look best.
Plan PlanLevel(const gw::game::RunHeader& header) {
    Sim game(header), probe(header);
    const GameLogic& g = game.Game();
    const bool vertical = !g.field.verticalHoles.empty(), horizontal = !g.field.horizontalHoles.empty();
    std::vector<int> xs{397}, ys{250};
    const int steps = vertical && horizontal ? 7 : 15;
    if (horizontal) {
        xs.clear();
        for (int i = 0; i < steps; ++i) xs.push_back(10 + i * 774 / (steps - 1));
    }
    if (vertical) {
        ys.clear();
        for (int i = 0; i < steps; ++i) ys.push_back(12 + i * 476 / (steps - 1));
    }
    Plan plan;
    int x = header.lastCursorX, y = header.lastCursorY;
    for (int tick = 0; tick < kMaxTicks && !g.state.finished; ++tick) {
        if (tick % kDecisionTicks == 0) {
            double best = -1e18;
            for (int cx : xs) {
                for (int cy : ys) {
                    probe.CopyFrom(game);
                    for (int k = 0; k < kLookahead && !probe.Game().state.finished; ++k) probe.Step(cx, cy);
                    // Sooner is better than later among wins.
                    const double score = Score(probe.Game()) - (cx == x && cy == y ? 0 : 1);
                    if (score > best) best = score, x = cx, y = cy;
                }
            }
        }
        game.Step(x, y);
        plan.pointer.emplace_back(x, y);
    }
    plan.won = g.state.finished;
    return plan;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header the recorder will write for the level the window is about to start.
gw::game::RunHeader HeaderBefore(OGameWindow& window, int level) {
    GameLogic& g = *window.Game();
    gw::game::RunHeader h = gw::game::RunHeader::Standard();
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
    FramePass();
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
    CreationSettings() = OCreationSettings{};
    CreationSettings().backgroundColour = 0xFFC0C0;
    CreationSettings().styleFlags = 7;
    CreationSettings().requestedWidth = 800;
    CreationSettings().requestedHeight = 600;
    auto* window = new OGameWindow(nullptr);
    if (window->errorCode != 0 || !window->Create()) {
        std::fputs("gw_make_run_corpus: the game window could not be made\n", stderr);
        return 1;
    }
    std::vector<std::string> lines;
    for (int level = 1; level <= gw::game::kLevelCount; ++level) {
        // Won: the planner tries starts until one wins within the limit; each try leaves a run not won.
        Plan plan;
        for (int attempt = 0; attempt < 12 && !plan.won; ++attempt) {
            window->Game()->state.level = level;
            const gw::game::RunHeader header = HeaderBefore(*window, level);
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
