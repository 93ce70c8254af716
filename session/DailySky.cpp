/*
 * Keeps the best score of a day and the count of days flown in a row, both in the preferences.
 * CountDailyFlight starts from what ReadDailyStanding finds, settles the best, then compares day
 * numbers to decide the streak. DailyDayNumber makes dates consecutive integers for that, so month
 * and year ends need no special case.
 */
#include "session/DailySky.h"

#include <algorithm>

#include "config/PrefsKey.h"
#include "session/FlightCode.h"

namespace session {

using config::PrefsKey;

std::optional<long long> DailyDayNumber(std::string_view date) {
  // DailySeed is called just for its check of the shape, so the digits can be indexed below. It
  // lets day 31 pass in any month, so the month's length is tested separately.
  if (!DailySeed(date)) return std::nullopt;
  auto number = [&](std::size_t at, std::size_t length) {
    long long n = 0;
    for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (date[i] - '0');
    return n;
  };
  long long y = number(0, 4);
  const long long m = number(5, 2);
  const long long d = number(8, 2);
  static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
  // Days from the civil calendar (proleptic Gregorian), March-based years.
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // With March first, the leap day falls at the year's end and one formula covers the month
  // lengths: 1 March gives 0, 1 January 306.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 counts as year 1969: era 4, doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

DailyStanding ReadDailyStanding(const std::string& date) {
  DailyStanding standing;
  standing.date = date;
  if (PrefsKey::GetString(PrefsKey::DAILY_DATE_KEY, "") == date)
    standing.best = std::max(0, PrefsKey::GetInt(PrefsKey::DAILY_BEST_KEY));
  standing.streak = std::max(0, PrefsKey::GetInt(PrefsKey::DAILY_STREAK_KEY));
  // A streak whose last day is unreadable reads as none.
  if (!DailyDayNumber(PrefsKey::GetString(PrefsKey::DAILY_LAST_KEY, ""))) standing.streak = 0;
  return standing;
}

DailyStanding CountDailyFlight(const std::string& date, int score, bool assisted) {
  DailyStanding standing = ReadDailyStanding(date);
  const auto day = DailyDayNumber(date);
  if (assisted || !day) return standing;

  PrefsKey::Transaction together;
  // The date test stores a day's first flight even at score 0, though that is no new best.
  if (score > standing.best || PrefsKey::GetString(PrefsKey::DAILY_DATE_KEY, "") != date) {
    standing.newBest = score > standing.best;
    standing.best = std::max(score, standing.best);
    PrefsKey::SetString(date, PrefsKey::DAILY_DATE_KEY);
    PrefsKey::SetInt(standing.best, PrefsKey::DAILY_BEST_KEY);
  }
  const auto last = DailyDayNumber(PrefsKey::GetString(PrefsKey::DAILY_LAST_KEY, ""));
  if (last && *day == *last) {
    standing.streak = std::max(standing.streak, 1);  // the same day twice adds nothing
  } else if (last && *day < *last) {
    return standing;  // an older day's sky, flown from its code: the streak stands
  } else {
    // After a streak of 4 ending on day 100, day 101 gives 5 and day 103 gives 1.
    standing.streak = last && *day == *last + 1 ? standing.streak + 1 : 1;
  }
  PrefsKey::SetInt(standing.streak, PrefsKey::DAILY_STREAK_KEY);
  PrefsKey::SetString(date, PrefsKey::DAILY_LAST_KEY);
  return standing;
}

std::string DailyShareText(const std::string& date, int score, const std::string& code) {
  std::string text = "Sky Dart daily " + date + ": " + std::to_string(score);
  if (!code.empty()) text += " " + code;
  return text;
}

}  // namespace session
