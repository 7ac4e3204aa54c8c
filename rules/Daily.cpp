// The date to level and generator state function of the daily challenge, in integer arithmetic only.
#include "rules/Daily.h"

namespace gw::rules {
namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month formula free of leap years.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years as well: year -1 belongs to era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that starts on 1 March: 1 March is 0, 1 April is 31 and 1 January is 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 is the count from 0000-03-01 to 1970-01-01, so
    // that date gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same eras and the same March-based year.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the era's final
    // day: 146096 becomes 145999, year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

std::string TwoDigits(unsigned n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

DailyChallenge DailyForDay(std::int64_t dayNumber) {
    DailyChallenge c;
    c.dayNumber = dayNumber;
    // The remainder of a negative day is negative, so it is lifted into 0 to 9: day -1 gives 9,
    // level 10.
    const std::int64_t rest = dayNumber % 10;
    c.level = static_cast<int>(rest < 0 ? rest + 10 : rest) + 1;
    // The splitmix64 finaliser of the day number offset by a fixed odd constant: every day a
    // different, well-spread 64-bit state.
    std::uint64_t z = 0x4761746577617264ull + static_cast<std::uint64_t>(dayNumber) * 0x9E3779B97F4A7C15ull;
    // Unsigned arithmetic wraps modulo 2^64, and each step can be reversed, so two days never
    // share a state.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    c.randomState = z ^ (z >> 31);
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(dayNumber, y, m, d);
    c.date = std::to_string(y) + '-' + TwoDigits(m) + '-' + TwoDigits(d);
    return c;
}

bool DailyForDate(std::string_view date, DailyChallenge& challenge) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    int digits[8];
    int k = 0;
    for (std::size_t i = 0; i < date.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (date[i] < '0' || date[i] > '9') return false;
        digits[k++] = date[i] - '0';
    }
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const unsigned m = static_cast<unsigned>(digits[4] * 10 + digits[5]);
    const unsigned d = static_cast<unsigned>(digits[6] * 10 + digits[7]);
    // The month has to be checked before it indexes kDays below.
    if (y < 1970 || m < 1 || m > 12 || d < 1) return false;
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // 2028-02-29 passes, 2027-02-29 does not. `challenge` is untouched on every refusal.
    if (d > kDays[m - 1] + (m == 2 && leap ? 1u : 0u)) return false;
    challenge = DailyForDay(DaysFromCivil(y, m, d));
    return true;
}

DailyChallenge DailyForTime(std::int64_t unixMillis) {
    // Rounds down before 1970 too: -1 and -86400000 both give day -1, -86400001 gives day -2.
    const std::int64_t day =
        unixMillis >= 0 ? unixMillis / 86'400'000 : -((-unixMillis - 1) / 86'400'000) - 1;
    return DailyForDay(day);
}

std::string PercentEncoded(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char ch : text) {
        // Unsigned, so a byte such as 0xE9 gives valid kHex indices, 14 and 9, and becomes "%E9".
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '_' || b == '.' || b == '~') {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[b >> 4];
            encoded += kHex[b & 15];
        }
    }
    return encoded;
}

std::string DailyAddress(std::string_view resultsUrl, const DailyChallenge& challenge,
                         std::string_view name) {
    std::string address(resultsUrl);
    address += "/api/daily/" + challenge.date + "?name=";
    address += PercentEncoded(name);
    return address;
}

std::string DailyShareText(const DailyChallenge& challenge, std::int32_t levelTimeMs) {
    // 14290 ms is 142 tenths, shown as "14.2"; a negative time shows as "0.0".
    const std::int32_t tenths = levelTimeMs < 0 ? 0 : levelTimeMs / 100;
    return "Gatewarden daily " + challenge.date + ": level " + std::to_string(challenge.level) + " in " +
           std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + " s";
}

}  // namespace gw::rules
