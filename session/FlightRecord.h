#pragma once
// A flight as a value: the sky it was flown in (seed, mode, level, plane),
// the input the simulation read in every frame with that frame's time, and
// the result it claims. Replaying the frames from the same sky gives the
// same result, bit for bit, so a record proves its score.
//
// On disk (`*.skyflight`), little-endian:
//   "SKYFLT" 2 bytes of magic, the format version (1 byte), the simulation
//   version (2 bytes), the seed (8), mode (1), level (4), goal (4),
//   plane (1), spawn point (1), the fixed steps' phase (a double), the
//   frame count (4), then runs of frames: a flags byte
//   saying which fields change (each changed field follows as raw floats)
//   and how many frames share them (a variable-length count), then the
//   result (score, kills, coins: 4 each; time as a double; ending: 1;
//   state hash: 8), and a CRC-32 of everything before it.
// Reading checks sizes and counts against fixed bounds before trusting
// them, so a damaged or hostile file costs at most a bounded amount of
// memory and time and ends in a message saying what is wrong.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "config/GameConstants.h"
#include "engine/Input.h"

namespace session {

// Raised whenever a change makes an old record fly differently.
inline constexpr int SimulationVersion = 4;
inline constexpr int RecordFormatVersion = 1;
// Bounds a record must keep: a little over 1.9 hours at 144 fps.
inline constexpr std::uint32_t maxRecordFrames = 1'000'000;
inline constexpr std::size_t maxRecordBytes = 16u << 20;
inline constexpr std::uint64_t seedMask = (std::uint64_t{1} << 40) - 1;

struct FlightSetup {
  std::uint64_t seed = 0;  // 40 bits
  config::GameConstants::GameMode mode = config::GameConstants::GameMode::None;
  int level = 1;  // the challenge's level (1 in free play)
  int goal = 0;   // what the challenge asked of it (0 in free play)
  int plane = 0;
  // The rocket spawn point the flight's first rocket takes: each flight
  // goes on from where the last one left off.
  int spawnPoint = 0;
  // The frame time already gathered towards the next fixed step.
  double fixedPhase = 0.0;
  // The player's steering rates (percent): the same finger and keys turn
  // the plane by these shares, so a replay must steer with them too.
  int steeringPercent = 100;
  int keyTurnPercent = 100;
  bool operator==(const FlightSetup&) const = default;
};

enum class FlightEnding : std::uint8_t { Crashed = 0, Completed = 1, Left = 2 };
const char* EndingName(FlightEnding ending);

struct FlightResult {
  int score = 0;
  int kills = 0;
  int coins = 0;
  double time = 0.0;  // seconds of flight
  FlightEnding ending = FlightEnding::Crashed;
  std::uint64_t stateHash = 0;  // the plane, every rocket, the counters at the end
  bool operator==(const FlightResult&) const = default;
};

struct FlightFrame {
  float deltaTime = 0.0f;
  engine::InputSample input;
};

struct FlightRecord {
  int simulationVersion = SimulationVersion;
  FlightSetup setup;
  std::vector<FlightFrame> frames;
  FlightResult result;
};

std::vector<std::uint8_t> EncodeRecord(const FlightRecord& record);
// False with a message for the player on anything but a whole, current
// record; `record` is then left as it was.
bool DecodeRecord(std::span<const std::uint8_t> bytes, FlightRecord& record, std::string& error);

// Written beside and renamed over, private to the player (0600).
bool SaveRecord(const std::filesystem::path& file, const FlightRecord& record, std::string& error);
bool LoadRecord(const std::filesystem::path& file, FlightRecord& record, std::string& error);

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The record file's bytes in base64url without padding: what a browser
// link carries after "#flight=".
std::string RecordLinkFragment(const FlightRecord& record);

}  // namespace session
