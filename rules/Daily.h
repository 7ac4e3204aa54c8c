// The daily challenge: each UTC day's level and random-generator start, the same for every player,
// derived from the date alone (the function is described in docs/daily.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gw::rules {

struct DailyChallenge {
    std::int64_t dayNumber = 0;  // days since 1970-01-01
    int level = 1;               // dayNumber modulo 10, plus 1
    std::uint64_t randomState = 0;
    std::string date;  // "YYYY-MM-DD"
};

// The challenge of day `dayNumber` (days since 1970-01-01, UTC; may be negative).
DailyChallenge DailyForDay(std::int64_t dayNumber);

// The challenge of a date written "YYYY-MM-DD" (a real calendar date, years 1970 to 9999); false
// for anything else.
bool DailyForDate(std::string_view date, DailyChallenge& challenge);

// The challenge of the UTC day holding `unixMillis` (milliseconds since 1970-01-01 UTC).
DailyChallenge DailyForTime(std::int64_t unixMillis);

// `text` for an address's query: unreserved characters as they are, every other byte as %XX.
std::string PercentEncoded(std::string_view text);

// Where a won challenge is sent: the results server's /api/daily/DATE with the name's bytes
// percent-encoded (`resultsUrl` without a final slash).
std::string DailyAddress(std::string_view resultsUrl, const DailyChallenge& challenge, std::string_view name);

// The text a player shares: "Gatewarden daily 2027-01-02: level 3 in 14.2 s" (tenths, rounded down).
std::string DailyShareText(const DailyChallenge& challenge, std::int32_t levelTimeMs);

}  // namespace gw::rules
