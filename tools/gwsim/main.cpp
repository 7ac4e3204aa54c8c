// gwsim: plays one level on plain bodies with the standard skin's sizes and prints one JSON state per tick,
// or replays a recorded run and says whether it ends as its file says.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "rules/GameLogic.h"
#include "rules/PlainPrototypes.h"
#include "rules/Replay.h"
#include "fileread/FileRead.h"

namespace {

using gw::rules::Body;
using gw::rules::GameLogic;

// Drives the game's rules from the command line in one of two ways chosen by main, writing JSON
// lines to standard output. The simulation seeds a GameLogic, starts its level, then feeds it a
// clock and a cursor tick by tick, with CursorTrack supplying the cursor. The replay decodes a run
// file, plays it through Replay, and can print the states on the way by means of an observer. Both
// ways turn a game state into text with StateLine, which builds it through Json.
constexpr float kClientWidth = 794.0f;  // the game window's client area is 794 x 594
// Clock value of tick 0. The simulation adds kTickMs before each tick, so tick 1 runs at 1025 and
// tick 40 at 2000.
constexpr std::uint32_t kStartTime = 1000;
constexpr std::uint32_t kTickMs = 25;  // 40 frames per second

// The default values are the cursor before any line of the cursor file applies; 397 is half the
// client width of 794. Equality compares both coordinates, which is how main notices that the
// cursor moved.
struct Cursor {
    int x = 397;
    int y = 250;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// The file position is kept beside the tick because CursorTrack sorts by tick and must still know
// which of two lines stood later in the file.
struct CursorLine {
    long long tick;
    Cursor cursor;
    std::size_t order;  // position in the file
};

constexpr const char* kUsage =
    "usage: gwsim --level N --seed S --ticks T [--cursor FILE]\n"
    "       gwsim --replay FILE [--trace]\n";

// Accepts text only when the whole of it is one number that fits the type. from_chars skips no
// blanks and takes no plus sign, and the test on end refuses leftovers, so "12x" and " 12" both
// give nullopt, as does a minus sign for an unsigned type.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Reads "tick x y" lines (blank lines allowed); nullopt when the file is missing or malformed.
std::optional<std::vector<CursorLine>> ReadCursorFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<CursorLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        // The fields are first read as words, so that ParseNumber and not the stream decides what
        // counts as a number.
        std::istringstream fields(text);
        std::string tick, x, y, extra;
        // No first word means a blank line, which is skipped and takes no place in the order.
        if (!(fields >> tick)) continue;
        // Exactly three fields are required: a missing y or a fourth word refuses the whole file,
        // not just this line.
        if (!(fields >> x >> y) || (fields >> extra)) return std::nullopt;
        const auto t = ParseNumber<long long>(tick);
        const auto cx = ParseNumber<int>(x), cy = ParseNumber<int>(y);
        if (!t || !cx || !cy) return std::nullopt;
        // The size before the push is the line's order, so the lines kept are numbered 0, 1, 2 and
        // so on.
        lines.push_back({*t, {*cx, *cy}, lines.size()});
    }
    return lines;
}

// The cursor of tick t, asked for t = 1, 2, 3, ... in turn: that of the last line in the file whose
// tick is at most t, and the default before any such line.
class CursorTrack {
public:
    explicit CursorTrack(std::vector<CursorLine> lines) : lines_(std::move(lines)) {
        // At only walks forward and stops at the first tick that is too large, so the lines must
        // be in order of tick.
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const CursorLine& a, const CursorLine& b) { return a.tick < b.tick; });
    }

    // Moves next_ past every line that has become due, so a tick must not be smaller than the one
    // asked for before: lines already passed are not taken back.
    Cursor At(long long tick) {
        for (; next_ < lines_.size() && lines_[next_].tick <= tick; ++next_) {
            // Among the due lines the one latest in the file wins, not the one with the largest
            // tick. With "10 1 1" followed by "5 2 2", tick 5 gives 2 2, and tick 10 still does,
            // because the line for tick 10 has order 0 against 1.
            if (!latest_ || lines_[next_].order > latest_->order) latest_ = lines_[next_];
        }
        return latest_ ? latest_->cursor : Cursor{};
    }

private:
    std::vector<CursorLine> lines_;
    std::size_t next_ = 0;
    std::optional<CursorLine> latest_;
};

// Appends JSON values; floats in their shortest form that reads back exactly.
class Json {
public:
    Json& Raw(std::string_view text) {
        out_ += text;
        return *this;
    }
    // Setting fresh_ again after the colon keeps the value that follows from getting a comma in
    // front. The key is written unescaped, so it must hold no quotes, backslashes or control
    // characters.
    Json& Key(std::string_view key) {
        Separate();
        out_ += '"';
        out_ += key;
        out_ += "\":";
        fresh_ = true;
        return *this;
    }
    // The two overloads take float and long long, so an int argument would be ambiguous; that is
    // why callers cast their other integer types to long long. 32 characters are ample for the
    // shortest form of a float.
    Json& Number(float value) {
        Separate();
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
        return *this;
    }
    Json& Number(long long value) {
        Separate();
        out_ += std::to_string(value);
        return *this;
    }
    Json& Bool(bool value) {
        Separate();
        out_ += value ? "true" : "false";
        return *this;
    }
    // Writes the value without escaping. The callers here pass only "v", "h" and hexadecimal
    // digits.
    Json& String(std::string_view value) {
        Separate();
        out_ += '"';
        out_ += value;
        out_ += '"';
        return *this;
    }
    // Counts as a value of the enclosing list, hence the comma check first; fresh_ then lets the
    // first element go without a comma.
    Json& Open(char bracket) {
        Separate();
        out_ += bracket;
        fresh_ = true;
        return *this;
    }
    // Clearing fresh_ makes a following sibling start with a comma, even after an empty list:
    // Open, Close, Open gives "[],[".
    Json& Close(char bracket) {
        out_ += bracket;
        fresh_ = false;
        return *this;
    }
    Json& Pair(long long a, long long b) { return Open('[').Number(a).Number(b).Close(']'); }
    const std::string& Text() const { return out_; }

private:
    // Called before each key or value. For a key with 1 and then a second key, the first key finds
    // fresh_ true, the number finds it true again after the colon, and the second key finds it
    // false and writes the comma.
    void Separate() {
        if (!fresh_) out_ += ',';
        fresh_ = false;
    }
    std::string out_;
    bool fresh_ = true;
};

// The two lists run in parallel: holes[i] belongs to bars[i], so holes must be at least as long as
// bars. Each wall becomes ten values: x, y, width and height of the bar, the same four of the
// hole, then the hole's visibility and tag.
void WriteWalls(Json& json, const std::vector<Body*>& bars, const std::vector<Body*>& holes) {
    json.Open('[');
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Body& bar = *bars[i];
        const Body& hole = *holes[i];
        json.Open('[')
            .Number(bar.X())
            .Number(bar.Y())
            .Number(bar.Width())
            .Number(bar.Height())
            .Number(hole.X())
            .Number(hole.Y())
            .Number(hole.Width())
            .Number(hole.Height())
            .Bool(hole.Visible())
            .Number(static_cast<long long>(hole.Tag()))
            .Close(']');
    }
    json.Close(']');
}

// The index of a door within the vertical or horizontal wall list.
void WriteDoor(Json& json, const GameLogic& game, const Body* hole) {
    const auto& vertical = game.field.verticalHoles;
    const auto& horizontal = game.field.horizontalHoles;
    json.Open('[');
    // Doors are found by pointer, not by position or size, and the index is the wall's place in
    // the "vwalls" or "hwalls" list of the same line. The third horizontal hole gives ["h",2].
    if (const auto it = std::find(vertical.begin(), vertical.end(), hole); it != vertical.end()) {
        json.String("v").Number(static_cast<long long>(it - vertical.begin()));
    } else {
        // The hole must be in one of the two lists; one found in neither would be written with the
        // horizontal list's size as its index.
        const auto found = std::find(horizontal.begin(), horizontal.end(), hole);
        json.String("h").Number(static_cast<long long>(found - horizontal.begin()));
    }
    json.Close(']');
}

// Builds one state as a single JSON object without a line break, which the callers append. It only
// reads the game, so it can be called between ticks without changing how the level goes on.
std::string StateLine(const GameLogic& game, long long tick, std::uint32_t now, Cursor cursor) {
    const auto& state = game.state;
    const auto& field = game.field;
    Json json;
    json.Open('{');
    json.Key("tick").Number(tick);
    json.Key("now").Number(static_cast<long long>(now));
    json.Key("cursor").Pair(cursor.x, cursor.y);
    json.Key("level").Number(static_cast<long long>(state.level));
    json.Key("colours").Number(static_cast<long long>(state.colours));
    json.Key("atoms_per_colour").Number(static_cast<long long>(state.atomsPerColour));
    json.Key("elapsed").Number(static_cast<long long>(state.elapsed));
    json.Key("finished").Bool(state.finished);
    json.Key("closed").Number(static_cast<long long>(state.closedCount));
    json.Key("mouse_speed").Pair(state.mouseSpeedX, state.mouseSpeedY);
    json.Key("last_cursor").Pair(state.lastCursorX, state.lastCursorY);
    // The playfield and atom size are written only with tick 0, so a reader of the output has to
    // keep them from the first line.
    if (tick == 0) {
        json.Key("playfield")
            .Open('[')
            .Number(field.rect.left)
            .Number(field.rect.top)
            .Number(field.rect.right)
            .Number(field.rect.bottom)
            .Close(']');
        json.Key("atom_size").Open('[').Number(field.atomWidth).Number(field.atomHeight).Close(']');
    }
    json.Key("atoms").Open('[');
    for (const Body* atom : field.atoms) {
        json.Open('[')
            .Number(atom->X())
            .Number(atom->Y())
            .Number(atom->Vx())
            .Number(atom->Vy())
            .Number(static_cast<long long>(atom->Tag()))
            .Close(']');
    }
    json.Close(']');
    json.Key("vwalls");
    WriteWalls(json, field.verticalBars, field.verticalHoles);
    json.Key("hwalls");
    WriteWalls(json, field.horizontalBars, field.horizontalHoles);
    json.Key("rooms").Open('[');
    for (const auto& room : field.rooms) {
        // A room is its four edges, a nested list of its doors, then colour, count and whether it
        // is closed.
        json.Open('[').Number(room.left).Number(room.top).Number(room.right).Number(room.bottom);
        json.Open('[');
        for (const Body* hole : room.holes) WriteDoor(json, game, hole);
        json.Close(']');
        json.Number(static_cast<long long>(room.colour))
            .Number(static_cast<long long>(room.count))
            .Bool(room.closed);
        json.Close(']');
    }
    json.Close(']');
    json.Close('}');
    return json.Text();
}

std::string Hex(std::uint64_t value) {
    // Sixteen digits and the terminating null. Leading zeros keep the width fixed, so 255 becomes
    // 00000000000000ff; the hash goes out as a string because many JSON readers hold numbers as
    // doubles, which cannot carry all 64 bits.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Replays a run file: with `trace` the state of every tick first, then one object with the outcome.
// Exit 0 when the replay ends as the file's footer says, 1 when not, 2 when the file is refused.
int ReplayRun(const std::string& path, bool trace) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    // A file that cannot be read or is refused ends here or just below with code 2, before
    // anything reaches standard output.
    if (!gw::fileread::ReadRegularFile(path, gw::rules::kMaxRunBytes, bytes, &why)) {
        std::fprintf(stderr, "gwsim: %s: %s\n", path.c_str(), why.c_str());
        return 2;
    }
    gw::rules::RecordedRun run;
    const gw::rules::RunRefusal refusal = gw::rules::ReadRun(bytes.data(), bytes.size(), run);
    if (refusal != gw::rules::RunRefusal::kNone) {
        std::fprintf(stderr, "gwsim: %s: refused: %s\n", path.c_str(), gw::rules::RefusalText(refusal));
        return 2;
    }
    std::string out;
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    gw::rules::TickObserver observer;
    std::size_t next = 0;  // the input after the last tick, to find each tick's clock and cursor
    if (trace) {
        // A separate player, made from the header alone, shows the state before any input; Replay
        // below does the playing.
        gw::rules::RunPlayer start(run.header);
        out += StateLine(start.Game(), 0, run.header.firstClock,
                         {run.header.lastCursorX, run.header.lastCursorY});
        out += '\n';
        // Runs once per tick during Replay and captures next by reference, so the search resumes
        // where it stopped. For inputs move, tick, tick, the first call skips the move and uses
        // index 1, the second uses index 2. This relies on one call for each tick input, in file
        // order.
        observer = [&](std::uint32_t tick, const GameLogic& game) {
            while (run.inputs[next].kind != gw::rules::RunInput::Kind::kTick) ++next;
            const gw::rules::RunInput& input = run.inputs[next++];
            out += StateLine(game, tick, input.clock, {input.x, input.y});
            out += '\n';
            // Writing at about 64 KiB keeps a long trace from piling up in memory.
            if (out.size() > (1u << 16)) flush();
        };
    }
    const gw::rules::ReplayResult result = gw::rules::Replay(run, observer);
    Json json;
    json.Open('{');
    json.Key("level").Number(static_cast<long long>(result.level));
    json.Key("won").Bool(result.won);
    json.Key("level_time_ms").Number(static_cast<long long>(result.levelTimeMs));
    json.Key("ticks").Number(static_cast<long long>(result.ticks));
    json.Key("final_hash").String(Hex(result.finalHash));
    json.Key("matches").Bool(result.matches);
    // What the file's footer claims, under the same names as the replayed values, so that a
    // mismatch can be compared field by field.
    json.Key("file")
        .Open('{')
        .Key("won")
        .Bool(run.outcome.won)
        .Key("level_time_ms")
        .Number(static_cast<long long>(run.outcome.levelTimeMs))
        .Key("ticks")
        .Number(static_cast<long long>(run.outcome.ticks))
        .Key("final_hash")
        .String(Hex(run.outcome.finalHash))
        .Close('}');
    json.Close('}');
    out += json.Text();
    out += '\n';
    flush();
    // Buffered output may fail only when flushed, so a failed write gives 2 even if the replay
    // matched.
    if (std::fflush(stdout) != 0) return 2;
    return result.matches ? 0 : 1;
}

struct Options {
    int level = 0;
    std::uint32_t seed = 0;
    // Negative means not given, which works because ParseArguments refuses negative values. Seed 0
    // is valid, so the seed needs a separate flag there.
    long long ticks = -1;
    std::string cursorFile;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    bool haveLevel = false, haveSeed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Every option takes a value, so a name at the end of the line is an error. Options may
        // come in any order, and a repeated one takes its last value.
        if (i + 1 >= argc) return std::nullopt;
        const std::string_view value = argv[++i];
        if (name == "--level") {
            const auto level = ParseNumber<int>(value);
            if (!level || *level < 1 || *level > gw::rules::kLevelCount) return std::nullopt;
            options.level = *level;
            haveLevel = true;
        } else if (name == "--seed") {
            const auto seed = ParseNumber<std::uint32_t>(value);
            if (!seed) return std::nullopt;
            options.seed = *seed;
            haveSeed = true;
        } else if (name == "--ticks") {
            const auto ticks = ParseNumber<long long>(value);
            if (!ticks || *ticks < 0) return std::nullopt;
            options.ticks = *ticks;
        } else if (name == "--cursor") {
            options.cursorFile = value;
        } else {
            return std::nullopt;
        }
    }
    if (!haveLevel || !haveSeed || options.ticks < 0) return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Handled before ParseArguments, which does not know --replay. The file must come straight
    // after it, and --trace may only be the fourth argument.
    if (argc >= 3 && std::string_view(argv[1]) == "--replay") {
        const bool trace = argc == 4 && std::string_view(argv[3]) == "--trace";
        if (argc == 3 || trace) return ReplayRun(argv[2], trace);
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::optional<Options> options = ParseArguments(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<CursorLine> cursorLines;
    if (!options->cursorFile.empty()) {
        auto lines = ReadCursorFile(options->cursorFile);
        if (!lines) {
            std::fprintf(stderr, "gwsim: cannot read cursor file %s (lines of: tick x y)\n",
                         options->cursorFile.c_str());
            std::fputs(kUsage, stderr);
            return 2;
        }
        cursorLines = std::move(*lines);
    }
    // Without a cursor file the track is empty and every tick gets the default cursor.
    CursorTrack cursors(std::move(cursorLines));

    // The prototypes and the scene are declared before the game so that they are destroyed after
    // it.
    gw::rules::PlainPrototypes prototypes;
    gw::rules::PlainScene scene;
    GameLogic game(scene, prototypes.Get(), kClientWidth);
    // Seed and level are set before StartLevel, so that what it draws from game.random follows
    // from the given seed.
    game.random.Seed(options->seed);
    game.state.level = options->level;
    game.StartLevel();

    std::uint32_t now = kStartTime;
    Cursor previous;  // tick 0's cursor is the default
    std::string out = StateLine(game, 0, now, previous);
    out += '\n';
    for (long long t = 1; t <= options->ticks; ++t) {
        const Cursor cursor = cursors.At(t);
        // MouseMoved is called only on a change, and before the tick that uses the new position.
        // While the cursor stays at its default, the first ticks call it not at all.
        if (!(cursor == previous)) game.MouseMoved(cursor.x, cursor.y);
        previous = cursor;
        now += kTickMs;
        game.Tick(now, cursor.x, cursor.y);
        // Bodies are moved here, after the rules have run and before the state is written, so each
        // line shows positions after the move. The unchecked cast relies on the atoms being
        // PlainBody objects, as the prototypes given to the game are meant to ensure.
        for (Body* atom : game.field.atoms) static_cast<gw::rules::PlainBody*>(atom)->Move();
        out += StateLine(game, t, now, cursor);
        out += '\n';
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // Writes what is left below the 64 KiB mark; with --ticks 0 that is just the line of tick 0.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
