// Free play's additions to the rockets: the blast of a pair that meets takes
// the rockets crowded round it, and free play may grow a threat of its own.

#include <string>

#include "app/DriverFixture.h"
#include "config/GameConstants.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;

class RocketBlastTest : public DriverFixture {
 protected:
  session::GamePlayZone& Zone() { return *session::GamePlayManager::Instance()->mZone(); }

  // An ordinary rocket at an offset from the plane, homing on it.
  engine::Ref<engine::GameObject> RocketAt(glm::vec2 offset) {
    glm::vec3 plane = Zone().player->transform().position();
    engine::GameObject& rocket =
        world.Instantiate(Zone().rocketEnemyTemplate, {plane.x + offset.x, plane.y + offset.y, plane.z});
    rocket.tag = GameObjTags::ROCKET_ENEMY;
    rocket.GetComponent<session::RocketEnemyController>()->StartMovement(
        Zone().player->transform(), session::GamePlayManager::Instance(), false, false, false);
    return engine::Ref<engine::GameObject>(&rocket);
  }
};

struct BlastCase {
  const char* mode;
  float radius;
  int kills;      // counted in free play
  bool nearGoes;  // the rocket 1.5 units from the pair
};

class RocketBlastCaseTest : public RocketBlastTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(RocketBlastCaseTest, APairThatMeetsTakesOnlyTheRocketsWithinReachInFreePlay) {
  const BlastCase& c = GetParam();
  config::GameData::Instance().rocketBlast.radius = c.radius;
  StartQuietFlight(c.mode);
  const int before = Zone().enemyKillCounter;
  // Far off to the plane's side, so nothing reaches the plane: a pair on top
  // of each other, one close by and one beyond the blast.
  auto a = RocketAt({40.0f, 0.0f});
  auto b = RocketAt({40.1f, 0.0f});
  auto near = RocketAt({40.0f, 1.5f});
  auto beyond = RocketAt({40.0f, -6.0f});
  Run("frames 3");
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(!near, c.nearGoes);
  EXPECT_TRUE(beyond) << "out of the blast's reach";
  // Each rocket that goes is a kill of its own (the challenges count theirs
  // elsewhere).
  if (std::string(c.mode) == "None") {
    EXPECT_EQ(Zone().enemyKillCounter - before, c.kills);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RocketBlastCaseTest,
                         ::testing::Values(BlastCase{"None", 0.0f, 2, false}, BlastCase{"None", 3.0f, 3, true},
                                           BlastCase{"Waves", 3.0f, 2, false}),
                         [](const auto& p) {
                           return std::string(p.param.mode) + (p.param.radius > 0.0f ? "WithBlast" : "Without");
                         });

struct ThreatCase {
  const char* mode;
  float gain;  // rockets' speed after one step, against the plane's rocket speed
};

class FreePlayThreatTest : public RocketBlastTest, public ::testing::WithParamInterface<ThreatCase> {};

TEST_P(FreePlayThreatTest, FreePlayGrowsItsOwnThreatAndTheChallengesKeepTheRisingOne) {
  auto& data = config::GameData::Instance();
  data.risingThreat = {2.0f, 1, 4, 0.05f, 1.0f};
  data.freePlayThreat = {2.0f, 1, 4, 0.2f, 1.0f};
  StartQuietFlight(GetParam().mode);
  const float base = config::GameConstants::GetRocketEnemySpeed();
  Run("advance 2.2");
  EXPECT_NEAR(data.rocketEnemyMoveSpeed, base * (1.0f + GetParam().gain), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Modes, FreePlayThreatTest,
                         ::testing::Values(ThreatCase{"None", 0.2f}, ThreatCase{"Waves", 0.05f},
                                           ThreatCase{"Counter", 0.05f}),
                         [](const auto& p) { return std::string(p.param.mode); });

}  // namespace
