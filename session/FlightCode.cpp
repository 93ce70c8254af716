/*
 * Packs a flight's setup and simulation version into 64 bits and writes them as 13 base-32
 * characters plus a check character; decoding reverses the steps. Both sides share the alphabet,
 * the Check sum and the bit positions, so a change to one side alone makes codes unreadable. The
 * code also makes the daily sky's seed from a date's text and gives today's date in that form.
 */
#include "session/FlightCode.h"

#include <cctype>
#include <ctime>

namespace session {
namespace {

constexpr char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int payloadChars = 13;  // 65 bits, of which 64 are used

int ValueOf(char c) {
  // The cast keeps a character above 127 from reaching toupper as a negative number, which the C
  // library does not define.
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  for (int i = 0; i < 32; ++i)
    if (alphabet[i] == c) return i;
  return -1;
}

// Odd weights are invertible modulo 32, so a single wrong character always
// changes the sum.
int Check(const int (&values)[payloadChars]) {
  // Weights run 1, 3, 5 up to 25. Reading 7 for 5 in the second place adds 2 * 3 = 6, so the check
  // character no longer fits.
  int sum = 0;
  for (int i = 0; i < payloadChars; ++i) sum += values[i] * (2 * i + 1);
  return sum % 32;
}

}  // namespace

std::string EncodeFlightCode(const FlightSetup& setup, int simulationVersion) {
  // A plane, spawn point, level or version too wide for its bits would spill into the neighbouring
  // field.
  if (setup.level < 1 || setup.level > maxCodeLevel || setup.plane < 0 || setup.plane > maxCodePlane ||
      setup.spawnPoint < 0 || setup.spawnPoint > maxCodeSpawnPoint || simulationVersion < 0 || simulationVersion > 15)
    return {};
  // version 4 bits, mode 3, plane 3, spawn point 4, level 10, seed 40
  std::uint64_t bits = static_cast<std::uint64_t>(simulationVersion) << 60 |
                       static_cast<std::uint64_t>(setup.mode) << 57 | static_cast<std::uint64_t>(setup.plane) << 54 |
                       static_cast<std::uint64_t>(setup.spawnPoint) << 50 |
                       static_cast<std::uint64_t>(setup.level - 1) << 40 | (setup.seed & seedMask);
  int values[payloadChars];
  // 65 bits in 13 characters: the top character carries the highest 4 bits.
  for (int i = payloadChars - 1; i >= 0; --i) {
    values[i] = static_cast<int>(bits & 31);
    bits >>= 5;
  }
  std::string code;
  for (int i = 0; i < payloadChars; ++i) {
    if (i == 5 || i == 10) code += '-';
    code += alphabet[values[i]];
  }
  code += alphabet[Check(values)];
  return code;
}

std::optional<DecodedCode> DecodeFlightCode(std::string_view text, std::string& error) {
  if (text.size() > 64) {
    error = "a flight code has 14 characters";
    return std::nullopt;
  }
  int values[payloadChars + 1];
  int count = 0;
  for (char c : text) {
    if (c == '-' || c == ' ' || c == '\t') continue;
    int v = ValueOf(c);
    if (v < 0) {
      error = std::string("a flight code has no '") + (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?") +
              "' in it";
      return std::nullopt;
    }
    // Tested before the store below, so a fifteenth character cannot run past the end of values.
    if (count == payloadChars + 1) {
      error = "a flight code has 14 characters";
      return std::nullopt;
    }
    values[count++] = v;
  }
  if (count != payloadChars + 1) {
    error = "a flight code has 14 characters";
    return std::nullopt;
  }
  int payload[payloadChars];
  for (int i = 0; i < payloadChars; ++i) payload[i] = values[i];
  // The first character carries just 4 bits, so encoding cannot give it more than 15, and a fifth
  // bit would be shifted out below. Testing this and the sum before the mode and version keeps a
  // typing slip from being reported as another game version.
  if (Check(payload) != values[payloadChars] || payload[0] > 15) {
    error = "that flight code has a mistyped character";
    return std::nullopt;
  }
  std::uint64_t bits = 0;
  for (int v : payload) bits = bits << 5 | static_cast<std::uint64_t>(v);
  DecodedCode decoded;
  decoded.simulationVersion = static_cast<int>(bits >> 60);
  int mode = static_cast<int>(bits >> 57 & 7);
  decoded.setup.plane = static_cast<int>(bits >> 54 & 7);
  decoded.setup.spawnPoint = static_cast<int>(bits >> 50 & 15);
  // The level travels less one, so 1 to 1024 fit ten bits: 1024 is stored as 1023.
  decoded.setup.level = static_cast<int>(bits >> 40 & 0x3FF) + 1;
  decoded.setup.seed = bits & seedMask;
  if (mode > static_cast<int>(config::GameConstants::GameMode::None)) {
    error = "that flight code names a mode the game does not have";
    return std::nullopt;
  }
  decoded.setup.mode = static_cast<config::GameConstants::GameMode>(mode);
  if (decoded.simulationVersion != SimulationVersion) {
    error = decoded.simulationVersion < SimulationVersion ? "that flight code is from an older version of the game"
                                                          : "that flight code is from a newer version of the game";
    return std::nullopt;
  }
  return decoded;
}

std::optional<std::uint64_t> DailySeed(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(date[static_cast<std::size_t>(i)]))) return std::nullopt;
  int month = (date[5] - '0') * 10 + (date[6] - '0');
  int day = (date[8] - '0') * 10 + (date[9] - '0');
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // FNV-1a of the date, then mixed (SplitMix64's finaliser): neighbouring
  // days get unrelated skies.
  std::uint64_t h = 0xcbf29ce484222325ull;
  // Unsigned arithmetic wraps at 64 bits by definition, and the hash depends on it. Changing a
  // constant or a step here gives the same date another sky.
  for (char c : date) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  h ^= h >> 31;
  return h & seedMask;
}

std::string TodayUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills this local struct, where gmtime would use one shared by the whole process.
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace session
