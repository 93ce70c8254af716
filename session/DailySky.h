#pragma once
// The daily sky's standing: the best score of the day and the streak of
// days flown, kept in the saves. A flight of the day (its date, YYYY-MM-DD,
// UTC) counts once its result is in: a higher score becomes the day's best
// (a new day starts its best afresh), and the streak grows by one on the
// day right after the last day flown, starts again at 1 after a gap, and
// stays on a day already flown. A flight at a gentler speed counts for
// neither. The free-play best is never touched.

#include <optional>
#include <string>
#include <string_view>

namespace session {

struct DailyStanding {
  std::string date;
  int best = 0;
  int streak = 0;
  bool newBest = false;
};

// Days since 1970-01-01 of a YYYY-MM-DD date, or nothing if it is not one.
std::optional<long long> DailyDayNumber(std::string_view date);

// Counts a finished daily flight and returns the standing after it.
DailyStanding CountDailyFlight(const std::string& date, int score, bool assisted);
// The standing as stored, for the day `date` (a best of another day is 0).
DailyStanding ReadDailyStanding(const std::string& date);

// "Sky Dart daily YYYY-MM-DD: N" and the flight code, as the share sheet
// gets it.
std::string DailyShareText(const std::string& date, int score, const std::string& code);

}  // namespace session
