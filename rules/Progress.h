// The progress line (level, sound flag, ten best times): its fields, and reading and writing it as text.
// Where the line is kept is a progress store's business (storage/ProgressStore.h).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace gw::rules {

inline constexpr int kLevelCount = 10;
// A best time of 1000 seconds means "no time yet"; it is also the largest valid time.
inline constexpr int kNoTime = 1000;

constexpr std::array<int, kLevelCount> NoBestTimes() {
    std::array<int, kLevelCount> times{};
    times.fill(kNoTime);
    return times;
}

struct Progress {
    int level = 1;                                           // 1 to kLevelCount
    bool soundOn = true;                                     // dialogs play their hover sound
    std::array<int, kLevelCount> bestTimes = NoBestTimes();  // whole seconds, index level - 1

    friend bool operator==(const Progress&, const Progress&) = default;
};

// Reads a progress line into `progress`. An empty line changes nothing. Otherwise every best time is
// reset first and then taken from its field; level and sound change only when their field is present
// and non-empty. Out-of-range values fall back to their defaults (level 1, time 1000); numbers that
// overflow saturate and so fall out of range too. Anything after the twelfth field is ignored.
void ParseProgressLine(std::string_view line, Progress& progress);

// The same, starting from the defaults.
Progress ParseProgressLine(std::string_view line);

// Level, sound (0 or 1) and the ten times, each in decimal and followed by a tab; no line break.
std::string FormatProgressLine(const Progress& progress);

}  // namespace gw::rules
