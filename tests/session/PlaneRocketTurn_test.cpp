// A later plane can shake off its rockets: the rockets chasing it turn by
// its own factor of the game's rule, and a plane with no factor of its own
// (or no list at all) meets rockets that turn as designed.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "config/PrefsKey.h"
#include "engine/MathUtil.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using session::GamePlayManager;
using session::RocketEnemyController;

class PlaneRocketTurnTest : public DriverFixture {
 protected:
  // How many degrees a rocket launched abeam of the plane, flying the way
  // the plane flies, has turned toward it after a twelfth of a second.
  float TurnedTowardThePlane(std::vector<float> rocketTurn) {
    config::GameData::Instance().planeHandling.rocketTurn = std::move(rocketTurn);
    auto& zone = *GamePlayManager::Instance()->mZone();
    engine::Transform& plane = zone.player->transform();
    const glm::vec2 right = glm::normalize(glm::vec2(plane.right()));
    const glm::vec2 at = glm::vec2(plane.position()) + right * 3.0f;
    engine::GameObject& rocket = world.Instantiate(zone.rocketEnemyTemplate, glm::vec3(at, 0.0f), plane.rotation());
    rocket.tag = config::GameObjTags::ROCKET_ENEMY;
    rocket.GetComponent<RocketEnemyController>()->StartMovement(plane, GamePlayManager::Instance(), false, false,
                                                                 false);
    const glm::vec2 before = glm::normalize(glm::vec2(rocket.transform().up()));
    Run("frames 5");
    const glm::vec2 after = glm::normalize(glm::vec2(rocket.transform().up()));
    ClearRockets();
    return std::acos(std::clamp(glm::dot(before, after), -1.0f, 1.0f)) * engine::Rad2Deg;
  }
};

TEST_F(PlaneRocketTurnTest, ThePlaneFlownChoosesHowHardItsRocketsTurn) {
  Run("pref-set " + std::string(config::PrefsKey::SELECTED_PLANE_KEY) + " 1");
  StartQuietFlight("None");
  const float designed = TurnedTowardThePlane({});
  ASSERT_GT(designed, 1.0f) << "the rocket turns toward the plane at all";

  struct Case {
    const char* name;
    std::vector<float> rocketTurn;
    float share;  // of the designed turn, roughly
  };
  for (const Case& c : {Case{"another plane's factor", {0.5f}, 1.0f}, Case{"a list too short", {1.0f}, 1.0f},
                        Case{"half as hard", {1.0f, 0.5f}, 0.5f}, Case{"twice as hard", {1.0f, 2.0f}, 2.0f}}) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(TurnedTowardThePlane(c.rocketTurn) / designed, c.share, 0.15f * c.share);
  }
}

}  // namespace
