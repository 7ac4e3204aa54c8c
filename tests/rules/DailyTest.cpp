// The daily challenge's date function: the documented values for known days (docs/daily.md), every
// level in turn, the share text, strict refusal of anything that is not a calendar date, and the
// state of a day's first tick, which every build (the desktops, Wine, the browser's under node) must
// reach alike.
#include <gtest/gtest.h>

#include "rules/Daily.h"
#include "rules/Replay.h"
#include "rules/Run.h"

namespace {

using gw::rules::DailyChallenge;
using gw::rules::DailyForDate;
using gw::rules::DailyForDay;
using gw::rules::DailyForTime;

TEST(DailyTest, DatesGiveTheDocumentedLevelAndStart) {
    DailyChallenge c;
    ASSERT_TRUE(DailyForDate("2027-01-02", c));
    EXPECT_EQ(c.dayNumber, 20820);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.randomState, 8775980768067288705ull);
    EXPECT_EQ(c.date, "2027-01-02");
    ASSERT_TRUE(DailyForDate("1970-01-01", c));
    EXPECT_EQ(c.dayNumber, 0);
    ASSERT_TRUE(DailyForDate("2028-02-29", c));  // a leap day
    EXPECT_EQ(DailyForDay(c.dayNumber).date, "2028-02-29");
    // Ten days in a row play the ten levels, each day from a start of its own.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(DailyForDay(20820 + i).level, i + 1);
        EXPECT_NE(DailyForDay(20820 + i).randomState, DailyForDay(20821 + i).randomState);
    }
    // The UTC day of a moment: the last millisecond of a day and the first of the next.
    EXPECT_EQ(DailyForTime(20821LL * 86'400'000 - 1).date, "2027-01-02");
    EXPECT_EQ(DailyForTime(20821LL * 86'400'000).date, "2027-01-03");
}

TEST(DailyTest, OnlyCalendarDatesAreTaken) {
    DailyChallenge c;
    for (const char* bad :
         {"", "2027-1-02", "2027-01-2", "2027/01/02", "2027-13-01", "2027-00-10", "2027-02-29", "2027-04-31",
          "1969-12-31", "2027-01-02x", "20x7-01-02", "+027-01-02"})
        EXPECT_FALSE(DailyForDate(bad, c)) << bad;
}

TEST(DailyTest, ShareTextGivesTheTimeInTenthsRoundedDown) {
    DailyChallenge c;
    ASSERT_TRUE(DailyForDate("2027-01-04", c));
    EXPECT_EQ(gw::rules::DailyShareText(c, 14'299), "Gatewarden daily 2027-01-04: level 3 in 14.2 s");
    EXPECT_EQ(gw::rules::DailyShareText(c, 900), "Gatewarden daily 2027-01-04: level 3 in 0.9 s");
}

// The state hash after the first tick of a day's challenge, played from the standard start with the
// pointer resting in the middle of the playfield. The values were computed by the native build; the
// same test runs in the browser's build under node and in the Windows build under Wine, so a day that
// started differently in the browser would fail there.
TEST(DailyTest, ADaysFirstTickIsTheSameStateOnEveryBuild) {
    const struct {
        const char* date;
        std::uint64_t hash;
    } days[] = {
        {"2027-01-02", 3545456817983204595ull},
        {"2027-01-05", 4774258325423398608ull},
        {"2027-01-11", 5401117172538417354ull},
        {"2028-02-29", 2318486002728619640ull},
    };
    for (const auto& day : days) {
        DailyChallenge c;
        ASSERT_TRUE(DailyForDate(day.date, c)) << day.date;
        gw::rules::RunHeader header = gw::rules::RunHeader::Standard();
        header.level = c.level;
        header.randomState = c.randomState;
        header.lastCursorX = 397, header.lastCursorY = 250;
        header.firstClock = 1000;
        gw::rules::RunPlayer player(header);
        player.Play({gw::rules::RunInput::Kind::kTick, 397, 250, header.firstClock, true});
        EXPECT_EQ(gw::rules::StateHash(player.Game()), day.hash) << day.date << " (level " << c.level << ")";
    }
}

}  // namespace
