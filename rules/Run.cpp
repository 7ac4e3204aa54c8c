// The run file's byte layout: a fixed little-endian header, delta-coded inputs, the outcome and a CRC-32.
#include "rules/Run.h"

#include <cstring>

#include "rules/Levels.h"
#include "rules/SkinMetrics.h"
#include "storage/Crc32.h"

namespace gw::rules {

namespace {

// Turns a run into bytes and back. RunEncoder collects the input records in a body as moves and
// ticks arrive, and Finish puts the header before it and the outcome and checksum after it.
// ReadRun goes the other way, checking the file's frame before it decodes records and refusing at
// the first thing that does not fit. Encoder and reader both keep a running pointer and clock that
// start from the header, so a record has meaning only after those before it, and a change to one
// side needs the same change in the other.
constexpr char kMagic[4] = {'G', 'W', 'R', 'N'};
// Comes to 98 and must match WriteHeader byte for byte, since ReadRun finds the body and its
// length field by this offset.
constexpr std::size_t kHeaderBytes = 4 + 2 + 2 + 1 + 1 + 2 + 2 + 26 * 2 + 8 + 4 * 4 + 4 + 4;
constexpr std::size_t kFooterBytes = 1 + 4 + 4 + 8;
constexpr std::size_t kCrcBytes = 4;
// The size of a run without inputs: 98 + 17 + 4 = 119 bytes.
constexpr std::size_t kFixedBytes = kHeaderBytes + kFooterBytes + kCrcBytes;

// Input records. A tick is one byte 0tfsssss: t set when the bodies moved after it, f when its cursor
// differs from the pointer of the record before (a coded pair follows), s the clock step in
// milliseconds (31: a varint step follows). Moves carry the pointer's change since the record before.
constexpr std::uint8_t kTickFrame = 0x40;
constexpr std::uint8_t kTickCursor = 0x20;
constexpr std::uint8_t kTickStepMask = 0x1F;
constexpr std::uint8_t kTickLongStep = 0x1F;
constexpr std::uint8_t kShortMove = 0x80;   // 10xxxyyy: dx, dy in -4..3
constexpr std::uint8_t kMediumMove = 0xC0;  // 110xxxxx yyyyyyyy: dx in -16..15, dy in -128..127
constexpr std::uint8_t kLongMove = 0xE0;    // then a coded pair

// Appends to a string it holds by reference, so the string must outlive it. Multi-byte values go
// out low byte first whatever the host's order.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void U8(std::uint32_t v) { out_ += static_cast<char>(v & 0xFF); }
    void U16(std::uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
    void Varint(std::uint32_t v) {
        while (v >= 0x80) {
            U8((v & 0x7F) | 0x80);
            v >>= 7;
        }
        U8(v);
    }
    // Signed values zig-zag coded, so that small changes of either sign take one byte.
    void Signed(std::int32_t v) {
        // Shifting the unsigned copy avoids overflow on a signed value. 0, -1, 1, -2 become 0, 1,
        // 2, 3, so -64 to 63 fit in one byte.
        const auto u = static_cast<std::uint32_t>(v);
        Varint((u << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u));
    }

private:
    std::string& out_;
};

// A bounded cursor over bytes it does not own. Reading past the end yields zeros and clears ok_,
// which stays cleared, so callers can read several fields and test Ok() once.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ >= size_; }
    std::uint32_t U8() {
        if (at_ >= size_) {
            ok_ = false;
            return 0;
        }
        return data_[at_++];
    }
    std::uint32_t U16() {
        // The low half is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated.
        const std::uint32_t low = U8();
        return low | (U8() << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | (U16() << 16);
    }
    std::uint64_t U64() {
        const std::uint64_t low = U32();
        return low | (std::uint64_t{U32()} << 32);
    }
    // At most five bytes, and no bits beyond 32.
    std::uint32_t Varint() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint32_t byte = U8();
            if (!ok_) return 0;
            // The fifth byte has room for bits 28 to 31 alone; anything in its next three bits
            // would be lost in the shift.
            if (shift == 28 && (byte & 0x70) != 0) break;
            value |= (byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        ok_ = false;
        return 0;
    }
    std::int32_t Signed() {
        const std::uint32_t u = Varint();
        // Undoes the zig-zag: an odd value flips all bits after the shift, so 1 gives -1 and 2
        // gives 1.
        return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1)));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// ReadSizes must visit the lists in this same order: 2 atom values and 3 sets of 8 make the 26 in
// kHeaderBytes.
void WriteSizes(Writer& w, const RunHeader& h) {
    w.U16(h.atom[0]);
    w.U16(h.atom[1]);
    for (int k = 0; k < 3; ++k) {
        for (const auto* sizes : {&h.horizontalBars, &h.verticalBars, &h.horizontalHoles, &h.verticalHoles}) {
            w.U16((*sizes)[k][0]);
            w.U16((*sizes)[k][1]);
        }
    }
}

void ReadSizes(Reader& r, RunHeader& h) {
    h.atom[0] = static_cast<std::uint16_t>(r.U16());
    h.atom[1] = static_cast<std::uint16_t>(r.U16());
    for (int k = 0; k < 3; ++k) {
        for (auto* sizes : {&h.horizontalBars, &h.verticalBars, &h.horizontalHoles, &h.verticalHoles}) {
            (*sizes)[k][0] = static_cast<std::uint16_t>(r.U16());
            (*sizes)[k][1] = static_cast<std::uint16_t>(r.U16());
        }
    }
}

void WriteHeader(Writer& w, const RunHeader& h, std::uint32_t bodyBytes) {
    for (char c : kMagic) w.U8(static_cast<std::uint8_t>(c));
    w.U16(RunHeader::kFormatVersion);
    w.U16(h.rulesVersion);
    w.U8(static_cast<std::uint32_t>(h.level));
    // The reserved byte; ReadRun refuses a file where it is not zero.
    w.U8(0);
    w.U16(static_cast<std::uint32_t>(h.clientWidth));
    w.U16(static_cast<std::uint32_t>(h.clientHeight));
    WriteSizes(w, h);
    w.U64(h.randomState);
    w.U32(static_cast<std::uint32_t>(h.mouseSpeedX));
    w.U32(static_cast<std::uint32_t>(h.mouseSpeedY));
    w.U32(static_cast<std::uint32_t>(h.lastCursorX));
    w.U32(static_cast<std::uint32_t>(h.lastCursorY));
    w.U32(h.firstClock);
    // The length must stay the header's last field, as ReadRun takes it from the four bytes before
    // the body.
    w.U32(bodyBytes);
}

void WriteFooter(Writer& w, const RunOutcome& o) {
    w.U8(o.won ? 1 : 0);
    w.U32(static_cast<std::uint32_t>(o.levelTimeMs));
    w.U32(o.ticks);
    w.U64(o.finalHash);
}

void WritePair(Writer& w, std::int32_t dx, std::int32_t dy) {
    w.Signed(dx);
    w.Signed(dy);
}

// Works in 64 bits so that neither a far-off pointer sum nor the added reach can overflow.
bool InReach(std::int64_t v, int size) {
    return v >= -kPointerReach && v <= std::int64_t{size} + kPointerReach;
}

bool SizeFits(const std::array<std::uint16_t, 2>& size, int fieldWidth, int fieldHeight) {
    return size[0] >= 1 && size[1] >= 1 && size[0] <= fieldWidth && size[1] <= fieldHeight;
}

// The values the rules can take; the rest of the file is then checked against them.
bool HeaderSane(const RunHeader& h) {
    if (h.level < 1 || h.level > kLevelCount) return false;
    // The playfield (7 pixels in from both sides, rows 10 to 490) must have room.
    if (h.clientWidth < 16 || h.clientWidth > 8192 || h.clientHeight < 1 || h.clientHeight > 8192)
        return false;
    // With the least width of 16 the field is 2 pixels wide, so the size checks below still have
    // something to allow.
    const int fieldWidth = h.clientWidth - 14, fieldHeight = 480;
    if (!SizeFits(h.atom, fieldWidth, fieldHeight)) return false;
    for (int k = 0; k < 3; ++k) {
        for (const auto* sizes : {&h.horizontalBars, &h.verticalBars, &h.horizontalHoles, &h.verticalHoles}) {
            if (!SizeFits((*sizes)[k], fieldWidth, fieldHeight)) return false;
        }
    }
    constexpr std::int32_t kMaxSpeed = 1 << 20;  // far beyond any pointer's reach
    if (h.mouseSpeedX < 0 || h.mouseSpeedX > kMaxSpeed || h.mouseSpeedY < 0 || h.mouseSpeedY > kMaxSpeed) {
        return false;
    }
    return InReach(h.lastCursorX, h.clientWidth) && InReach(h.lastCursorY, h.clientHeight);
}

}  // namespace

// Fills in the sprite sizes and leaves the other fields at their defaults. The skin's bar sets
// count from 1, the header's arrays from 0.
RunHeader RunHeader::Standard() {
    RunHeader h;
    auto size = [](skin::Size s) {
        return std::array<std::uint16_t, 2>{
            {static_cast<std::uint16_t>(s.width), static_cast<std::uint16_t>(s.height)}};
    };
    h.atom = size(skin::kAtom);
    for (int k = 0; k < 3; ++k) {
        h.horizontalBars[k] = size(skin::HorizontalBar(k + 1));
        h.verticalBars[k] = size(skin::VerticalBar(k + 1));
        h.horizontalHoles[k] = size(skin::HorizontalHole(k + 1));
        h.verticalHoles[k] = size(skin::VerticalHole(k + 1));
    }
    return h;
}

const char* RefusalText(RunRefusal refusal) {
    switch (refusal) {
        case RunRefusal::kNone:
            return "a valid run";
        case RunRefusal::kTooLarge:
            return "larger than 1 MiB, the most a run may be";
        case RunRefusal::kTruncated:
            return "cut short: the file ends before the run does";
        case RunRefusal::kNotARun:
            return "not a run file";
        case RunRefusal::kBadChecksum:
            return "checksum mismatch: the file is damaged";
        case RunRefusal::kWrongVersion:
            return "recorded by another version of the format or of the rules";
        case RunRefusal::kBadHeader:
            return "the header holds values the game never gives (level, window or sprite sizes)";
        case RunRefusal::kBadInput:
            return "an input record is malformed";
        case RunRefusal::kClockBackwards:
            return "the clock goes backwards between two ticks";
        case RunRefusal::kPointerOutside:
            return "a pointer position lies outside the window's reach";
        case RunRefusal::kOutcomeMismatch:
            return "the outcome does not fit the inputs (tick count or level time)";
    }
    return "refused";
}

// Goes through the same encoder as live recording, so both give the same bytes for the same calls.
// The footer's tick count is the encoder's own.
std::string WriteRun(const RecordedRun& run) {
    RunEncoder encoder(run.header);
    for (const RunInput& input : run.inputs) {
        if (input.kind == RunInput::Kind::kMove) {
            encoder.Move(input.x, input.y);
        } else {
            encoder.Tick(input.clock, input.x, input.y, input.frame);
        }
    }
    return encoder.Finish(run.outcome);
}

// The first record is coded against the header's cursor, which is where ReadRun starts too.
RunEncoder::RunEncoder(const RunHeader& header)
    : header_(header),
      lastClock_(header.firstClock),
      cursorX_(header.lastCursorX),
      cursorY_(header.lastCursorY) {}

// Holds the move back instead of writing it: another move before the next tick replaces it, so a
// burst of moves costs one record.
void RunEncoder::Move(std::int32_t x, std::int32_t y) {
    moveWaiting_ = true;
    moveX_ = x;
    moveY_ = y;
}

void RunEncoder::FlushMove() {
    if (!moveWaiting_) return;
    moveWaiting_ = false;
    Writer w(body_);
    // Widened before subtracting, as the difference of two 32-bit positions may need 33 bits.
    const std::int64_t dx = std::int64_t{moveX_} - cursorX_, dy = std::int64_t{moveY_} - cursorY_;
    // A change of (1, -2) is stored as 5 and 2, giving the byte AA. One of (10, -20) is outside
    // this range and takes two bytes, DA 6C.
    if (dx >= -4 && dx <= 3 && dy >= -4 && dy <= 3) {
        w.U8(kShortMove | static_cast<std::uint32_t>((dx + 4) << 3) | static_cast<std::uint32_t>(dy + 4));
    } else if (dx >= -16 && dx <= 15 && dy >= -128 && dy <= 127) {
        w.U8(kMediumMove | static_cast<std::uint32_t>(dx + 16));
        w.U8(static_cast<std::uint32_t>(dy + 128));
    } else {
        w.U8(kLongMove);
        WritePair(w, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
    }
    cursorX_ = moveX_;
    cursorY_ = moveY_;
}

void RunEncoder::Tick(std::uint32_t clock, std::int32_t x, std::int32_t y, bool frame) {
    // Must come first: the waiting move belongs before this tick, and it updates the cursor the
    // tick is compared with. A tick at the place just moved to then needs no pair.
    FlushMove();
    // Moves may come before the first tick, but the clock base is set here, which makes the first
    // step 0, as ReadRun demands.
    if (ticks_ == 0) {
        header_.firstClock = clock;
        lastClock_ = clock;
    }
    Writer w(body_);
    // Unsigned, so a clock that wraps from FFFFFFF0 to 00000010 still gives a step of 32.
    const std::uint32_t step = clock - lastClock_;
    const bool cursorMoved = x != cursorX_ || y != cursorY_;
    std::uint32_t op = (frame ? kTickFrame : 0) | (cursorMoved ? kTickCursor : 0);
    // A step of 16 with a frame is the single byte 50; a step of 40 stores 31 in the low bits and
    // gives 5F 28.
    op |= step < kTickLongStep ? step : kTickLongStep;
    w.U8(op);
    if (step >= kTickLongStep) w.Varint(step);
    if (cursorMoved) WritePair(w, x - cursorX_, y - cursorY_);
    lastClock_ = clock;
    cursorX_ = x;
    cursorY_ = y;
    ++ticks_;
}

// An upper bound on what Finish returns: a waiting move takes at most its opening byte and two
// varints of five bytes.
std::size_t RunEncoder::Size() const { return kFixedBytes + body_.size() + (moveWaiting_ ? 11 : 0); }

// The header is written last of all, once the first clock and the body's length are known, though
// it stands first in the file.
std::string RunEncoder::Finish(RunOutcome outcome) {
    FlushMove();
    // Replaces whatever count the caller passed, so the footer agrees with the records.
    outcome.ticks = ticks_;
    std::string out;
    out.reserve(kFixedBytes + body_.size());
    Writer w(out);
    WriteHeader(w, header_, static_cast<std::uint32_t>(body_.size()));
    out += body_;
    WriteFooter(w, outcome);
    // Covers all bytes written so far, and must therefore be the last thing appended.
    w.U32(storage::Crc32(reinterpret_cast<const std::uint8_t*>(out.data()), static_cast<int>(out.size())));
    return out;
}

// Expects `data` to hold `size` bytes. Refusals found after the checksum may leave `run` partly
// filled, so callers should use it on kNone alone.
RunRefusal ReadRun(const std::uint8_t* data, std::size_t size, RecordedRun& run) {
    if (size > kMaxRunBytes) return RunRefusal::kTooLarge;
    // Eight bytes reach through the magic and both versions. A shorter file counts as cut short
    // unless its first four bytes already rule it out.
    if (size < 8)
        return size >= 4 && std::memcmp(data, kMagic, 4) != 0 ? RunRefusal::kNotARun : RunRefusal::kTruncated;
    if (std::memcmp(data, kMagic, 4) != 0) return RunRefusal::kNotARun;
    Reader r(data + 4, size - 4);
    const std::uint32_t format = r.U16();
    const std::uint32_t rules = r.U16();
    // Tested before length and checksum, since another version may lay out the rest differently.
    if (format != RunHeader::kFormatVersion || rules != RunHeader::kRulesVersion)
        return RunRefusal::kWrongVersion;
    if (size < kFixedBytes) return RunRefusal::kTruncated;
    const std::uint32_t bodyBytes =
        std::uint32_t{data[kHeaderBytes - 4]} | std::uint32_t{data[kHeaderBytes - 3]} << 8 |
        std::uint32_t{data[kHeaderBytes - 2]} << 16 | std::uint32_t{data[kHeaderBytes - 1]} << 24;
    // The subtraction cannot wrap, because the size was just checked against kFixedBytes.
    if (bodyBytes > size - kFixedBytes) return RunRefusal::kTruncated;
    if (bodyBytes < size - kFixedBytes) return RunRefusal::kNotARun;  // bytes after the run
    const std::uint32_t storedCrc = std::uint32_t{data[size - 4]} | std::uint32_t{data[size - 3]} << 8 |
                                    std::uint32_t{data[size - 2]} << 16 | std::uint32_t{data[size - 1]} << 24;
    // The size limit above keeps this cast to int in range.
    if (storage::Crc32(data, static_cast<int>(size - kCrcBytes)) != storedCrc)
        return RunRefusal::kBadChecksum;

    RunHeader& h = run.header;
    h.rulesVersion = static_cast<std::uint16_t>(rules);
    h.level = static_cast<int>(r.U8());
    const std::uint32_t reserved = r.U8();
    h.clientWidth = static_cast<int>(r.U16());
    h.clientHeight = static_cast<int>(r.U16());
    ReadSizes(r, h);
    h.randomState = r.U64();
    h.mouseSpeedX = static_cast<std::int32_t>(r.U32());
    h.mouseSpeedY = static_cast<std::int32_t>(r.U32());
    h.lastCursorX = static_cast<std::int32_t>(r.U32());
    h.lastCursorY = static_cast<std::int32_t>(r.U32());
    h.firstClock = r.U32();
    r.U32();  // the body's length, checked above
    // The sizes and level are vetted before any record is decoded, as the pointer checks below
    // rely on the window's size.
    if (!r.Ok() || reserved != 0 || !HeaderSane(h)) return RunRefusal::kBadHeader;

    run.inputs.clear();
    // Bounded to the body, so a record cut short fails instead of reading on into the footer.
    Reader body(data + kHeaderBytes, bodyBytes);
    std::int64_t cursorX = h.lastCursorX, cursorY = h.lastCursorY;
    std::uint32_t clock = h.firstClock;
    std::uint32_t ticks = 0;
    bool cursorOutside = false;
    while (!body.AtEnd()) {
        const std::uint32_t op = body.U8();
        RunInput input;
        std::int64_t dx = 0, dy = 0;
        if (op < kShortMove) {
            input.kind = RunInput::Kind::kTick;
            input.frame = (op & kTickFrame) != 0;
            std::uint32_t step = op & kTickStepMask;
            if (step == kTickLongStep) {
                step = body.Varint();
                if (body.Ok() && step < kTickLongStep) return RunRefusal::kBadInput;  // not the shortest form
            }
            // A clock that went back by 1 ms is coded as the unsigned step FFFFFFFF, which is why
            // a huge step is reported as going backwards.
            if (step > kMaxClockStep) return RunRefusal::kClockBackwards;
            if (ticks == 0 && step != 0)
                return RunRefusal::kBadInput;  // the first tick is the header's clock
            if (op & kTickCursor) {
                dx = body.Signed();
                dy = body.Signed();
                // A cursor flag with no change is refused, as the encoder sets the flag only when
                // the pointer differs.
                if (body.Ok() && dx == 0 && dy == 0) return RunRefusal::kBadInput;
            }
            clock += step;
            input.clock = clock;
            ++ticks;
        } else if (op < kMediumMove) {
            input.kind = RunInput::Kind::kMove;
            // Reverses the offset of 4: the byte AA holds 5 and 2, which give (1, -2).
            dx = static_cast<std::int64_t>((op >> 3) & 7) - 4;
            dy = static_cast<std::int64_t>(op & 7) - 4;
        } else if (op < kLongMove) {
            input.kind = RunInput::Kind::kMove;
            dx = static_cast<std::int64_t>(op & 0x1F) - 16;
            dy = static_cast<std::int64_t>(body.U8()) - 128;
        } else if (op == kLongMove) {
            input.kind = RunInput::Kind::kMove;
            dx = body.Signed();
            dy = body.Signed();
        } else {
            // Opening bytes E1 to FF have no meaning in this format.
            return RunRefusal::kBadInput;
        }
        // Catches reads past the body and bad varints from all the branches above, before their
        // zero results are used as a change.
        if (!body.Ok()) return RunRefusal::kBadInput;
        cursorX += dx;
        cursorY += dy;
        // Tested after each record, so the sums stay small and the casts to 32 bits below lose
        // nothing.
        if (!InReach(cursorX, h.clientWidth) || !InReach(cursorY, h.clientHeight)) {
            cursorOutside = true;
            break;
        }
        input.x = static_cast<std::int32_t>(cursorX);
        input.y = static_cast<std::int32_t>(cursorY);
        run.inputs.push_back(input);
    }
    if (cursorOutside) return RunRefusal::kPointerOutside;

    Reader footer(data + kHeaderBytes + bodyBytes, kFooterBytes);
    const std::uint32_t won = footer.U8();
    // Other values than 0 and 1 read as not won here and are refused below.
    run.outcome.won = won == 1;
    run.outcome.levelTimeMs = static_cast<std::int32_t>(footer.U32());
    run.outcome.ticks = footer.U32();
    run.outcome.finalHash = footer.U64();
    if (won > 1 || run.outcome.levelTimeMs < 0) return RunRefusal::kBadHeader;
    // The tick count can be checked by decoding alone; the win, the level time and the hash need
    // the run to be played, which Replay does.
    if (run.outcome.ticks != ticks) return RunRefusal::kOutcomeMismatch;
    return RunRefusal::kNone;
}

}  // namespace gw::rules
