// A kept flight knows only the simulation's version, not the game data it
// was flown with. A change to what a flight reads from the game data makes
// old records fly differently, so it must come with a new version, which
// refuses them with a message instead of replaying them wrong.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "session/FlightRecord.h"

namespace {

// What of the shipped game data a flight reads: everything but the names,
// pictures, lock flags and thresholds of the catalogues, the backgrounds'
// and trails' looks, and the log switch.
std::uint32_t FlightDataDigest() {
  std::ifstream in(std::string(SKYDART_TEST_DIR) + "/../assets/GameData.json");
  nlohmann::json data = nlohmann::json::parse(in);
  for (const char* key : {"$type", "GAME_SCENE_NAME", "logEnabled", "bgData", "particleData"}) data.erase(key);
  for (auto& plane : data["planeData"])
    for (const char* key : {"name", "selectPaneSprite", "gamePaneSprite", "points", "isLock", "isShowNotification"})
      plane.erase(key);
  const std::string text = data.dump();  // keys in order, no spaces
  return session::Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(SimulationVersion, RisesWithTheFlightsGameData) {
  // One row per version: when the flight's game data changes, raise
  // SimulationVersion and add its row. (Prices, names and thresholds may
  // change freely.)
  constexpr std::pair<int, std::uint32_t> versions[] = {
      {3, 0xed5237aau},
      {5, 0x9ebf4195u},
  };
  const auto& [version, digest] = versions[std::size(versions) - 1];
  EXPECT_EQ(session::SimulationVersion, version) << "add the new version's row";
  EXPECT_EQ(FlightDataDigest(), digest) << std::hex << "the flight's game data changed: raise SimulationVersion and "
                                                       "add a row with its digest, 0x"
                                        << FlightDataDigest();
}

}  // namespace
