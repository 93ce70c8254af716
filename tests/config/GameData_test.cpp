// The configuration asset's additions to the design read as optional parts:
// absent, they give exactly the designed game.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "config/GameData.h"

namespace {

// Feeds small JSON documents to GameData::FromJson and checks the public fields it fills or the
// error it throws. The documents leave the optional sections out, give them in full, or give them
// wrongly. Reading into an object that was read before resets these sections first, so nothing is
// merged. A refusal is an exception derived from std::exception, and for a value out of range its
// message must contain the dotted path of the field.
TEST(GameDataTest, TheTuningAdditionsAreOptionalAndReadWhenGiven) {
  config::GameData absent;
  // The document holds planeData and none of the optional sections, so the checks below show what
  // a finished read leaves for a missing section, not just what the constructor set.
  absent.FromJson(nlohmann::json::parse(R"({"planeData": [{"earning": 3}]})"));
  EXPECT_TRUE(absent.rocketSpawns.points.empty());
  // This scale and rocketPace.turn rest at 1 when absent, while the other numbers checked in this
  // test rest at 0.
  EXPECT_EQ(absent.rocketSpawns.distanceScale, 1.0f);
  EXPECT_FALSE(absent.rocketSpawns.turnWithPlane);
  EXPECT_FALSE(absent.rocketSpawns.facePlane);
  EXPECT_EQ(absent.risingThreat.stepSeconds, 0.0f) << "no growth";
  EXPECT_EQ(absent.bigEnemySpawns.distance, 0.0f) << "the scene's spawn area";
  EXPECT_FALSE(absent.bigEnemySpawns.holdPosition);
  EXPECT_EQ(absent.coinAttraction.radius, 0.0f) << "coins stay where they drop";
  EXPECT_EQ(absent.rocketPace.ofPlane, 0.0f) << "each plane's own rocket speeds";
  EXPECT_EQ(absent.rocketPace.turn, 1.0f);
  EXPECT_EQ(absent.rocketPace.lead, 0.0f) << "rockets steer for the plane itself";
  EXPECT_EQ(absent.cameraView.widen, 0.0f) << "the scene's view";
  EXPECT_EQ(absent.bigEnemyBays.armSeconds, 0.0f) << "the design's grace";
  EXPECT_EQ(absent.counterRules.spareRedRockets, 0);
  EXPECT_EQ(absent.trailThreat.stepSeconds, 0.0f) << "Trail grows as free play does";
  EXPECT_FALSE(absent.bigEnemyBays.launchAway || absent.bigEnemyBays.returnOnCourse);
  EXPECT_EQ(absent.bigEnemyBays.followSpeed, 0.0f) << "a mothership holds its place";

  config::GameData given;
  // Gives each section the first test found absent. Whole JSON numbers such as 2 and 13 must be
  // accepted for float fields as well.
  given.FromJson(nlohmann::json::parse(R"({
    "rocketSpawns": {"points": [[0, 30], [-5.5, -4]], "distanceScale": 2, "turnWithPlane": true, "facePlane": true},
    "risingThreat": {"stepSeconds": 20, "rocketsPerStep": 1, "maxExtraRockets": 4, "speedPerStep": 0.035,
                     "maxSpeedGain": 0.35},
    "bigEnemySpawns": {"distance": 13, "clearance": 2.6, "spread": 4, "holdPosition": true},
    "coinAttraction": {"radius": 1.75, "speed": 1.5, "maxSpeed": 8},
    "rocketPace": {"ofPlane": 1.05, "turn": 0.55, "lead": 0.3}, "cameraView": {"widen": 1.3, "widenPerSpeed": 0.15},
    "bigEnemyBays": {"armSeconds": 1, "launchReach": 400, "returnSeconds": 8, "idleLaunchSeconds": 10,
                     "returnOnCourse": true, "launchAway": true, "followSpeed": 1.5, "followNear": 12},
    "trailThreat": {"stepSeconds": 2, "maxExtraRockets": 8},
    "counterRules": {"spareRedRockets": 2, "mineClearance": 1.5}})"));
  // Fatal on a mismatch, because points[1] below would read past the end of a shorter list.
  ASSERT_EQ(given.rocketSpawns.points.size(), 2u);
  // A point is an x, y pair in that order. Both numbers have an exact float form, so plain
  // equality works here.
  EXPECT_EQ(given.rocketSpawns.points[1], glm::vec2(-5.5f, -4.0f));
  EXPECT_EQ(given.rocketSpawns.distanceScale, 2.0f);
  EXPECT_TRUE(given.rocketSpawns.turnWithPlane && given.rocketSpawns.facePlane);
  EXPECT_EQ(given.risingThreat.maxExtraRockets, 4);
  // 0.35 has no exact binary form, so the comparison allows a few units in the last place.
  EXPECT_FLOAT_EQ(given.risingThreat.maxSpeedGain, 0.35f);
  EXPECT_FLOAT_EQ(given.bigEnemySpawns.clearance, 2.6f);
  EXPECT_TRUE(given.bigEnemySpawns.holdPosition);
  EXPECT_FLOAT_EQ(given.coinAttraction.radius, 1.75f);
  EXPECT_FLOAT_EQ(given.coinAttraction.maxSpeed, 8.0f);
  EXPECT_FLOAT_EQ(given.rocketPace.turn, 0.55f);
  EXPECT_FLOAT_EQ(given.rocketPace.lead, 0.3f);
  EXPECT_FLOAT_EQ(given.cameraView.widenPerSpeed, 0.15f);
  EXPECT_FLOAT_EQ(given.bigEnemyBays.launchReach, 400.0f);
  EXPECT_FLOAT_EQ(given.bigEnemyBays.idleLaunchSeconds, 10.0f);
  EXPECT_FLOAT_EQ(given.counterRules.mineClearance, 1.5f);
  EXPECT_TRUE(given.bigEnemyBays.launchAway && given.bigEnemyBays.returnOnCourse);
  EXPECT_FLOAT_EQ(given.bigEnemyBays.followNear, 12.0f);
  EXPECT_EQ(given.trailThreat.maxExtraRockets, 8);
  EXPECT_EQ(given.risingThreat.maxExtraRockets, 4) << "each threat read on its own";

  // Reading again starts from the design, not from what was read before.
  given.FromJson(nlohmann::json::parse("{}"));
  // The two points read earlier must be gone: a second read replaces the list instead of adding to
  // it.
  EXPECT_TRUE(given.rocketSpawns.points.empty());
  EXPECT_EQ(given.risingThreat.stepSeconds, 0.0f);
  EXPECT_EQ(given.coinAttraction.radius, 0.0f);
}

TEST(GameDataTest, AMalformedAdditionIsAnErrorNotAGuess) {
  config::GameData data;
  // Both texts are well-formed JSON, so parse succeeds and the exception has to come from
  // FromJson: first for a point with one number instead of two, then for text where a number
  // belongs.
  EXPECT_THROW(data.FromJson(nlohmann::json::parse(R"({"rocketSpawns": {"points": [[1]]}})")), std::exception);
  EXPECT_THROW(data.FromJson(nlohmann::json::parse(R"({"risingThreat": {"stepSeconds": "soon"}})")), std::exception);
}

// Values the game cannot fly with are refused at load, naming the field:
// beyond a float (a rocket launched at infinity aborts the physics), or a
// count that overflows the arithmetic it feeds.
TEST(GameDataTest, ANumberOutOfItsRangeIsRefusedNamingItsField) {
  // Each row pairs a document with the path its error must name. 1e39 is a valid double but above
  // the float limit of about 3.4e38, and 3000000000 is above the int limit of 2147483647. Some
  // limits are tighter than the type: maxExtraRockets refuses 2147483647 although it fits an int,
  // and coinAttraction.maxSpeed refuses 1e30 although it fits a float. A bad point is named
  // without its index, as points[].y, while planeHandling pairs name the element, as turn[1].
  const std::pair<const char*, const char*> cases[] = {
      {R"({"risingThreat": {"speedPerStep": 1e300}})", "risingThreat.speedPerStep"},
      {R"({"risingThreat": {"rocketsPerStep": 3000000000}})", "risingThreat.rocketsPerStep"},
      {R"({"risingThreat": {"maxExtraRockets": 2147483647}})", "risingThreat.maxExtraRockets"},
      {R"({"risingThreat": {"maxExtraRockets": 2.5}})", "risingThreat.maxExtraRockets"},
      {R"({"bigEnemySpawns": {"distance": 1e39}})", "bigEnemySpawns.distance"},
      {R"({"bigEnemySpawns": {"spread": -1}})", "bigEnemySpawns.spread"},
      {R"({"trailThreat": {"maxSpeedGain": -0.1}})", "trailThreat.maxSpeedGain"},
      {R"({"bigEnemyBays": {"followSpeed": 1e39}})", "bigEnemyBays.followSpeed"},
      {R"({"rocketSpawns": {"points": [[0, 1e39]]}})", "rocketSpawns.points[].y"},
      {R"({"rocketSpawns": {"recycleSeconds": -5}})", "rocketSpawns.recycleSeconds"},
      {R"({"coinAttraction": {"maxSpeed": 1e30}})", "coinAttraction.maxSpeed"},
      {R"({"rocketPace": {"ofPlane": 1e39}})", "rocketPace.ofPlane"},
      {R"({"rocketPace": {"turn": -1}})", "rocketPace.turn"},
      {R"({"rocketPace": {"lead": -0.5}})", "rocketPace.lead"},
      {R"({"cameraView": {"widen": 1e30}})", "cameraView.widen"},
      {R"({"bigEnemyBays": {"armSeconds": 1e300}})", "bigEnemyBays.armSeconds"},
      {R"({"bigEnemyBays": {"launchReach": "near"}})", "bigEnemyBays.launchReach"},
      {R"({"counterRules": {"spareRedRockets": 3000000000}})", "counterRules.spareRedRockets"},
      {R"({"counterRules": {"mineClearance": -2}})", "counterRules.mineClearance"},
      {R"({"planeHandling": {"turn": [1, 0]}})", "planeHandling.turn[1]"},
      {R"({"planeHandling": {"turn": [1, "fast"]}})", "planeHandling.turn[1]"},
      {R"({"planeHandling": {"turn": 2}})", "planeHandling.turn"},
      {R"({"planeHandling": {"rocketTurn": [0.8, 200]}})", "planeHandling.rocketTurn[1]"},
      {R"({"planeHandling": {"rocketTurn": 0.8}})", "planeHandling.rocketTurn"},
      {R"({"coinDrops": {"driftSpeed": 1e39}})", "coinDrops.driftSpeed"},
      {R"({"coinDrops": {"lifeSeconds": -1}})", "coinDrops.lifeSeconds"},
      {R"({"coinDrops": {"scorePerValue": 2.5}})", "coinDrops.scorePerValue"},
      {R"({"coinDrops": {"maxValue": 0}})", "coinDrops.maxValue"},
      {R"({"coinDrops": {"maxValue": 3000000000}})", "coinDrops.maxValue"},
  };
  for (const auto& [text, field] : cases) {
    config::GameData data;
    try {
      data.FromJson(nlohmann::json::parse(text));
      // Reached when FromJson returns normally. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << text << " was taken";
    } catch (const std::exception& error) {
      // Looks for the path anywhere in the message, which leaves the rest of the wording free to
      // change.
      EXPECT_NE(std::string(error.what()).find(field), std::string::npos) << error.what();
    }
  }
}

}  // namespace
