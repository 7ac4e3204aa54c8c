// The daily challenge's date function: the documented values for known days (docs/daily.md), every
// level in turn, the share text, and strict refusal of anything that is not a calendar date.
#include <gtest/gtest.h>

#include "rules/Daily.h"

namespace {

using gw::game::DailyChallenge;
using gw::game::DailyForDate;
using gw::game::DailyForDay;
using gw::game::DailyForTime;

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
    EXPECT_EQ(gw::game::DailyShareText(c, 14'299), "Gatewarden daily 2027-01-04: level 3 in 14.2 s");
    EXPECT_EQ(gw::game::DailyShareText(c, 900), "Gatewarden daily 2027-01-04: level 3 in 0.9 s");
}

}  // namespace
