// Fuzz target for the progress-line parser: any bytes give an in-range progress that formats and
// parses back to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const gw::rules::Progress progress = gw::rules::ParseProgressLine(line);

    if (progress.level < 1 || progress.level > gw::rules::kLevelCount) std::abort();
    for (int best : progress.bestTimes) {
        if (best < 0 || best > gw::rules::kNoTime) std::abort();
    }
    if (gw::rules::ParseProgressLine(gw::rules::FormatProgressLine(progress)) != progress) std::abort();
    return 0;
}
