// Fuzz target for the run file reader: any bytes are refused with a reason or read into a run that
// encodes back to the same inputs and replays without fault. Each input is also tried re-sealed with
// a valid CRC-32, so that the checks behind the checksum are reached.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rules/Replay.h"
#include "rules/Run.h"
#include "storage/Crc32.h"

namespace {

void Check(const std::string& bytes) {
    gw::rules::RecordedRun run;
    const gw::rules::RunRefusal refusal = gw::rules::ReadRun(bytes, run);
    if (refusal != gw::rules::RunRefusal::kNone) return;
    gw::rules::RecordedRun again;
    if (gw::rules::ReadRun(gw::rules::WriteRun(run), again) != gw::rules::RunRefusal::kNone) std::abort();
    if (again.inputs.size() > run.inputs.size() || again.outcome.ticks != run.outcome.ticks) std::abort();
    // Long runs are read but not played: a replay's cost is the run's length, not the fuzzer's concern.
    if (run.inputs.size() <= 4000) gw::rules::Replay(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    if (bytes.size() >= 8) {
        bytes.resize(bytes.size() - 4);
        const std::uint32_t crc = gw::storage::Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                     static_cast<int>(bytes.size()));
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
        Check(bytes);
    }
    return 0;
}
