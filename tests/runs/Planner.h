// A scripted player for the game's rules: plans a level from its run header on plain bodies, choosing
// every few ticks the pointer whose next ticks look best, and gives one pointer position per tick
// (25 ms apart, a frame at each) that the real game window then plays through its input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "rules/GameLogic.h"
#include "rules/PlainBody.h"
#include "rules/Replay.h"

namespace gwtest {

using gw::rules::Body;
using gw::rules::GameLogic;
using gw::rules::PlainBody;
using gw::rules::RunInput;

constexpr std::uint32_t kTickMs = 25;
constexpr int kDecisionTicks = 8;  // the player reconsiders the pointer this often
constexpr int kLookahead = 48;     // ticks each choice is played ahead
constexpr int kMaxTicks = 12000;   // five minutes: a level not won by then is tried with another start

// A plain game to plan on: the rules on plain bodies, copied from another at will.
class Sim {
public:
    explicit Sim(const gw::rules::RunHeader& header) : player_(header), clock_(header.firstClock) {}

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
    gw::rules::RunPlayer player_;
    std::uint32_t clock_;
    int x_ = 0, y_ = 0;
    bool started_ = false;
};

// How close the level is to being won: closed rooms first, then the open rooms, each given a colour of
// its own (the best such choice), holding many atoms of it and few of the others.
inline double Score(const GameLogic& g) {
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
inline Plan PlanLevel(const gw::rules::RunHeader& header) {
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

}  // namespace gwtest
