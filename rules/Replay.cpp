// Replaying a run: the level built from the header, the inputs fed in order, the engine's frames
// standing in as plain-body moves, and the state hash.
#include "rules/Replay.h"

#include <cstring>

#include "rules/PlainBody.h"
#include "rules/PlainPrototypes.h"

namespace gw::rules {

namespace {

// Rebuilds a recorded level on plain bodies and condenses the state it ends in to hashes.
// ReplayFile reads the bytes and hands the run to Replay, which builds a RunPlayer from the
// header, feeds it the inputs in file order and hashes the game left at the end. The player puts
// the header's start state into the game before it starts the level, since later inputs build on
// that start. One HashState walk serves the hash with the clock's reading and the one without.
class Fnv {
public:
    // The XOR comes before the multiply, as FNV-1a has it; swapping them would change the hashes
    // that run footers are compared with.
    void Byte(std::uint8_t b) {
        hash_ ^= b;
        hash_ *= 0x100000001B3ull;
    }
    // Shifts feed the low byte first on any host: 0x01020304 goes in as 04, 03, 02, 01.
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The size goes in first, so a hole moving from one list to the next cannot leave the same byte
// stream.
void HashWalls(Fnv& h, const std::vector<Body*>& holes) {
    h.U32(static_cast<std::uint32_t>(holes.size()));
    for (const Body* hole : holes) {
        h.F32(hole->X());
        h.F32(hole->Y());
        h.Bool(hole->Visible());
    }
}

}  // namespace

namespace {

// Field order and widths are part of the hash: changing them makes the footers of runs already
// recorded stop matching.
void HashState(Fnv& h, const GameLogic& game, bool withClock) {
    const GameState& s = game.state;
    h.I32(s.playedLevel);
    h.I32(s.elapsed);
    h.Bool(s.finished);
    h.I32(s.closedCount);
    h.I32(s.mouseSpeedX);
    h.I32(s.mouseSpeedY);
    h.I32(s.lastCursorX);
    h.I32(s.lastCursorY);
    if (withClock) h.U32(s.lastTickTime);
    h.U32(static_cast<std::uint32_t>(game.field.atoms.size()));
    for (const Body* atom : game.field.atoms) {
        h.F32(atom->X());
        h.F32(atom->Y());
        h.F32(atom->Vx());
        h.F32(atom->Vy());
        h.I32(atom->Tag());
    }
    HashWalls(h, game.field.verticalHoles);
    HashWalls(h, game.field.horizontalHoles);
    h.U32(static_cast<std::uint32_t>(game.field.rooms.size()));
    for (const ORoom& room : game.field.rooms) {
        h.I32(room.colour);
        h.I32(room.count);
        h.Bool(room.closed);
    }
}

}  // namespace

std::uint64_t StateHash(const GameLogic& game) {
    Fnv h;
    HashState(h, game, true);
    return h.Value();
}

struct RunPlayer::Bodies {
    explicit Bodies(const int (&sizes)[26]) : prototypes(sizes) {}
    PlainPrototypes prototypes;
    PlainScene scene;
};

namespace {

// Two atom sizes, then eight values per bar set: set k starts at 2 + 8 * k, so the last one fills
// 18 to 25.
void SizesOf(const RunHeader& header, int (&sizes)[26]) {
    sizes[0] = header.atom[0];
    sizes[1] = header.atom[1];
    for (int k = 0; k < 3; ++k) {
        int* s = sizes + 2 + 8 * k;
        s[0] = header.horizontalBars[k][0], s[1] = header.horizontalBars[k][1];
        s[2] = header.verticalBars[k][0], s[3] = header.verticalBars[k][1];
        s[4] = header.horizontalHoles[k][0], s[5] = header.horizontalHoles[k][1];
        s[6] = header.verticalHoles[k][0], s[7] = header.verticalHoles[k][1];
    }
}

}  // namespace

void TakeRunStart(GameLogic& game, const RunHeader& header) {
    GameState& s = game.state;
    s.level = header.level;
    s.mouseSpeedX = header.mouseSpeedX;
    s.mouseSpeedY = header.mouseSpeedY;
    s.lastCursorX = header.lastCursorX;
    s.lastCursorY = header.lastCursorY;
    game.random.SetState(header.randomState);
}

RunPlayer::RunPlayer(const RunHeader& header) {
    int sizes[26];
    SizesOf(header, sizes);
    // Built before the game, which is constructed from its scene and prototypes.
    bodies_ = std::make_unique<Bodies>(sizes);
    game_ = std::make_unique<GameLogic>(bodies_->scene, bodies_->prototypes.Get(),
                                        static_cast<float>(header.clientWidth));
    TakeRunStart(*game_, header);
    game_->StartLevel();
}

RunPlayer::~RunPlayer() {
    game_.reset();  // the bodies go before their prototypes
}

void RunPlayer::Play(const RunInput& input) {
    if (input.kind == RunInput::Kind::kMove) {
        game_->MouseMoved(input.x, input.y);
        return;
    }
    game_->Tick(input.clock, input.x, input.y);
    if (input.frame) {
        // The cast holds because this player's atoms come from the plain scene and prototypes;
        // frames follow the rules' tick, as in the recording.
        for (Body* atom : game_->field.atoms) static_cast<PlainBody*>(atom)->Frame(input.clock);
    }
    ++ticks_;
}

ReplayResult Replay(const RecordedRun& run, const TickObserver& observer) {
    RunPlayer player(run.header);
    for (const RunInput& input : run.inputs) {
        player.Play(input);
        if (observer && input.kind == RunInput::Kind::kTick) observer(player.Ticks(), player.Game());
    }
    const GameLogic& game = player.Game();
    ReplayResult result;
    result.level = game.state.playedLevel;
    result.won = game.state.finished;
    result.levelTimeMs = game.state.elapsed;
    result.ticks = player.Ticks();
    result.finalHash = StateHash(game);
    // Two recordings of one play whose clocks start at 1000 and 5000 differ in finalHash through
    // lastTickTime, but agree here.
    Fnv play;
    play.U32(static_cast<std::uint32_t>(run.header.randomState));
    play.U32(static_cast<std::uint32_t>(run.header.randomState >> 32));
    play.U32(result.ticks);
    HashState(play, game, false);
    result.playHash = play.Value();
    result.matches = result.won == run.outcome.won && result.levelTimeMs == run.outcome.levelTimeMs &&
                     result.ticks == run.outcome.ticks && result.finalHash == run.outcome.finalHash;
    return result;
}

RunRefusal ReplayFile(const std::string& bytes, ReplayResult& result) {
    result = ReplayResult{};
    RecordedRun run;
    const RunRefusal refusal = ReadRun(bytes, run);
    if (refusal != RunRefusal::kNone) return refusal;
    // kNone means the file could be read and played; whether its footer agrees is in
    // result.matches.
    result = Replay(run);
    return RunRefusal::kNone;
}

}  // namespace gw::rules
