// A recorded run of one level (.gwrun): its header, the inputs the game window gave the rules, its
// outcome, and the reader and writer of the file (format in docs/run-format.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gw::rules {

// What a level run starts from: everything besides the inputs that the rules read.
struct RunHeader {
    static constexpr std::uint16_t kFormatVersion = 1;
    // Raised whenever a change to the rules makes an old run play differently.
    static constexpr std::uint16_t kRulesVersion = 1;

    std::uint16_t rulesVersion = kRulesVersion;
    int level = 1;
    std::uint64_t randomState = 0;  // the generator before the level's atoms drew their velocities
    // The game window's client area; the rules derive the playfield from its width.
    int clientWidth = 794;
    int clientHeight = 594;
    // Sprite sizes the rules were given (from the loaded clips): atom, then for variants 1 to 3 the
    // horizontal bar, vertical bar, horizontal hole and vertical hole.
    std::array<std::uint16_t, 2> atom{{20, 20}};
    std::array<std::array<std::uint16_t, 2>, 3> horizontalBars{};
    std::array<std::array<std::uint16_t, 2>, 3> verticalBars{};
    std::array<std::array<std::uint16_t, 2>, 3> horizontalHoles{};
    std::array<std::array<std::uint16_t, 2>, 3> verticalHoles{};
    // The smoothed mouse speed and the cursor it is measured from, which a level inherits.
    std::int32_t mouseSpeedX = 0, mouseSpeedY = 0;
    std::int32_t lastCursorX = 0, lastCursorY = 0;
    // The engine clock at the first tick; later ticks are stored as steps from it.
    std::uint32_t firstClock = 0;

    // The standard skin's sizes (rules/SkinMetrics.h) and the game window's client area.
    static RunHeader Standard();
};

// One input the game window gave the rules, in order.
struct RunInput {
    enum class Kind : std::uint8_t { kMove, kTick };
    Kind kind = Kind::kTick;
    std::int32_t x = 0, y = 0;  // the pointer (a move's position, a tick's cursor) in client pixels
    std::uint32_t clock = 0;    // a tick's engine time in milliseconds
    bool frame = false;         // a tick after which the engine moved the bodies (a frame fell due)
};

struct RunOutcome {
    bool won = false;
    std::int32_t levelTimeMs = 0;  // the level clock at the end (the time of the win)
    std::uint32_t ticks = 0;
    std::uint64_t finalHash = 0;  // StateHash after the last input
};

struct RecordedRun {
    RunHeader header;
    std::vector<RunInput> inputs;
    RunOutcome outcome;
};

// Limits the reader holds a file to; the recorder stops before its run would pass them.
inline constexpr std::size_t kMaxRunBytes = 1u << 20;
// How far outside the client area a pointer may be: a captured pointer, or one the tick reads beyond
// the window's edge, is still somewhere on a screen.
inline constexpr std::int32_t kPointerReach = 16384;
// The longest clock step between two ticks (about 24 days); a larger step is a clock that went back.
inline constexpr std::uint32_t kMaxClockStep = 0x7FFFFFFFu;

// The file's bytes. The run must hold what the reader accepts.
std::string WriteRun(const RecordedRun& run);

// Why a run file was refused; kNone when it was read.
enum class RunRefusal {
    kNone,
    kTooLarge,
    kTruncated,
    kNotARun,
    kBadChecksum,
    kWrongVersion,
    kBadHeader,
    kBadInput,
    kClockBackwards,
    kPointerOutside,
    kOutcomeMismatch,
};

// One line of plain words for a refusal.
const char* RefusalText(RunRefusal refusal);

// Reads a whole run file. On a refusal `run` is left in an unspecified state.
RunRefusal ReadRun(const std::uint8_t* data, std::size_t size, RecordedRun& run);
inline RunRefusal ReadRun(const std::string& bytes, RecordedRun& run) {
    return ReadRun(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), run);
}

// Builds a run's file incrementally, as the recorder gives it the inputs: the bytes grow by a few per
// tick, so a long run costs no more memory than its file.
class RunEncoder {
public:
    explicit RunEncoder(const RunHeader& header);
    // Moves between two ticks collapse into the last one: a move places the holes from its position
    // alone, so the ones it overrides change nothing.
    void Move(std::int32_t x, std::int32_t y);
    void Tick(std::uint32_t clock, std::int32_t x, std::int32_t y, bool frame);
    // The encoded size so far, with header and footer.
    std::size_t Size() const;
    std::uint32_t Ticks() const { return ticks_; }
    // The file, ended by `outcome` (its tick count is the encoder's).
    std::string Finish(RunOutcome outcome);

private:
    void FlushMove();
    RunHeader header_;
    std::string body_;
    std::uint32_t ticks_ = 0;
    std::uint32_t lastClock_ = 0;
    std::int32_t cursorX_ = 0, cursorY_ = 0;  // the pointer as the last record left it
    bool moveWaiting_ = false;
    std::int32_t moveX_ = 0, moveY_ = 0;
};

}  // namespace gw::rules
