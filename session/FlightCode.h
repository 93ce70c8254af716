#pragma once
// A flight code: a short, typeable name for a sky (its seed, mode, level,
// plane, first spawn point and the simulation version), so a friend can fly the same rockets.
// Fourteen characters of a 32-letter alphabet that leaves out the letters
// people misread (no I, L, O or U), shown in groups ("7K2QM-0XAB4-TT9C");
// the last is a check character that catches any one mistyped character.
// Reading is forgiving: case, dashes and blanks do not matter, and O, I and
// L read as 0, 1 and 1.

#include <optional>
#include <string>
#include <string_view>

#include "session/FlightRecord.h"

namespace session {

inline constexpr int maxCodeLevel = 1024;
inline constexpr int maxCodePlane = 7;
inline constexpr int maxCodeSpawnPoint = 15;

// Empty when the sky cannot be named by a code (a level above 1024).
std::string EncodeFlightCode(const FlightSetup& setup, int simulationVersion = SimulationVersion);

struct DecodedCode {
  FlightSetup setup;  // goal 0: the code names the level, not its goal
  int simulationVersion = 0;
};
// Nothing, with a message for the player, on a code that does not read.
std::optional<DecodedCode> DecodeFlightCode(std::string_view text, std::string& error);

// The daily sky: free play from a seed made of the date (UTC), the same
// for every player on every build. `date` is YYYY-MM-DD.
std::optional<std::uint64_t> DailySeed(std::string_view date);
// Today's date in UTC, YYYY-MM-DD.
std::string TodayUtc();

}  // namespace session
