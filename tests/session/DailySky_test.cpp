// The daily sky's calendar: the streak counts days, so a date must name its
// day, across months, years and leap days, and a date that is none reads
// as nothing.

#include <gtest/gtest.h>

#include "session/DailySky.h"

namespace {

TEST(DailySky, DatesNameTheirDayAndNonDatesNone) {
  EXPECT_EQ(session::DailyDayNumber("1970-01-01"), 0);
  EXPECT_EQ(session::DailyDayNumber("2000-03-01"), 11017);
  const struct {
    const char* day;
    const char* next;
  } neighbours[] = {{"2026-12-31", "2027-01-01"}, {"2028-02-28", "2028-02-29"},
                    {"2028-02-29", "2028-03-01"}, {"2027-02-28", "2027-03-01"},
                    {"2100-02-28", "2100-03-01"}, {"2026-04-30", "2026-05-01"}};
  for (const auto& n : neighbours) {
    ASSERT_TRUE(session::DailyDayNumber(n.day)) << n.day;
    EXPECT_EQ(*session::DailyDayNumber(n.day) + 1, session::DailyDayNumber(n.next)) << n.day;
  }
  for (const char* none : {"2027-02-29", "2026-04-31", "2026-13-01", "2026-1-01", "yesterday", ""})
    EXPECT_FALSE(session::DailyDayNumber(none)) << none;
}

}  // namespace
