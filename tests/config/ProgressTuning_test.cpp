// The parts of the configuration asset that tune progress (each plane's
// handling, how kills pay) are optional: absent, a plane turns as designed
// and a coin waits where it dropped, worth one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/GameData.h"

namespace {

TEST(ProgressTuningTest, AbsentPartsGiveTheDesignAndGivenOnesAreRead) {
  config::GameData absent;
  absent.FromJson(nlohmann::json::parse(R"({"planeData": [{"earning": 3}]})"));
  EXPECT_TRUE(absent.planeHandling.turn.empty());
  EXPECT_TRUE(absent.planeHandling.rocketTurn.empty());
  EXPECT_EQ(absent.coinDrops.driftSpeed, 0.0f);
  EXPECT_FALSE(absent.coinDrops.driftFromPlane);
  EXPECT_EQ(absent.coinDrops.lifeSeconds, 0.0f);
  EXPECT_EQ(absent.coinDrops.scorePerValue, 0);
  EXPECT_EQ(absent.coinDrops.maxValue, 1);

  config::GameData given;
  given.FromJson(nlohmann::json::parse(R"({
    "planeHandling": {"turn": [1, 1.5, 2], "rocketTurn": [1, 0.8]},
    "coinDrops": {"driftSpeed": 1.5, "driftFromPlane": true, "lifeSeconds": 4, "scorePerValue": 5, "maxValue": 3}
  })"));
  EXPECT_EQ(given.planeHandling.turn, (std::vector<float>{1.0f, 1.5f, 2.0f}));
  EXPECT_EQ(given.planeHandling.rocketTurn, (std::vector<float>{1.0f, 0.8f}));
  EXPECT_FLOAT_EQ(given.coinDrops.driftSpeed, 1.5f);
  EXPECT_TRUE(given.coinDrops.driftFromPlane);
  EXPECT_FLOAT_EQ(given.coinDrops.lifeSeconds, 4.0f);
  EXPECT_EQ(given.coinDrops.scorePerValue, 5);
  EXPECT_EQ(given.coinDrops.maxValue, 3);

  // A reload without them goes back to the design.
  given.FromJson(nlohmann::json::parse("{}"));
  EXPECT_TRUE(given.planeHandling.turn.empty());
  EXPECT_EQ(given.coinDrops.scorePerValue, 0);
}

}  // namespace
