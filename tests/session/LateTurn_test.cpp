// The shipped flight's central skill: rockets are faster than the plane and
// turn wide, so a rocket running a plane down from behind hits one that
// holds its course, while a late, hard turn across its path leaves it
// overshooting; one left until the rocket is on the tail comes too late. Flown in the real scene with the shipped game data.

#include <cmath>
#include <string>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using session::GamePlayManager;
using session::RocketEnemyController;

class LateTurnTest : public DriverFixture {
 protected:
  // The shipped game data as the game loads it, levers and all (the
  // fixture sets the design's pace and view for the tests of each lever).
  void SetUp() override {
    DriverFixture::SetUp();
    config::GameData::Unload();
    ASSERT_GT(config::GameData::Instance().rocketPace.ofPlane, 1.0f) << "the shipped rockets outpace the plane";
  }
  session::GamePlayZone& zone() { return *GamePlayManager::Instance()->mZone(); }
  glm::vec2 Plane() { return glm::vec2(zone().player->transform().position()); }
};

TEST_F(LateTurnTest, ARocketFromBehindHitsAPlaneHoldingItsCourseAndOvershootsALateHardTurn) {
  struct Case {
    const char* name;
    float turnAt;  // the rocket's distance behind when the plane turns hard; 0: it never turns
    bool survives;
  };
  for (const Case& c : {Case{"holds its course", 0.0f, false}, Case{"turns late", 2.5f, true},
                        Case{"turns too late", 1.0f, false}}) {
    SCOPED_TRACE(c.name);
    StartQuietFlight("None");
    const config::GameData& data = config::GameData::Instance();
    ASSERT_GT(data.rocketEnemyMoveSpeed, data.playerMoveSpeed);
    engine::Transform& plane = zone().player->transform();
    const glm::vec2 nose = glm::normalize(glm::vec2(plane.up()));
    engine::GameObject& rocket =
        world.Instantiate(zone().rocketEnemyTemplate, glm::vec3(Plane() - nose * 4.0f, 0.0f), plane.rotation());
    rocket.tag = config::GameObjTags::ROCKET_ENEMY;
    rocket.GetComponent<RocketEnemyController>()->StartMovement(plane, GamePlayManager::Instance(), false, false,
                                                                 false);
    const engine::Ref<engine::GameObject> chaser = &rocket;  // gone once it hits
    bool turning = false;
    // Long enough for the rocket to reach a plane holding its course, too
    // short for one that overshot to loop back.
    for (int frame = 0; frame < 150 && data.isRotate; ++frame) {
      if (!turning && c.turnAt > 0.0f && chaser.get() &&
          glm::distance(glm::vec2(chaser->transform().position()), Plane()) < c.turnAt) {
        Run("key right down");
        turning = true;
      }
      // A quarter turn, then straight on.
      if (turning) {
        const glm::vec2 now = glm::normalize(glm::vec2(plane.up()));
        if (nose.x * now.x + nose.y * now.y < 0.05f) Run("key right up");
      }
      Run("frames 1");
    }
    EXPECT_EQ(data.isRotate, c.survives);
    if (data.isRotate) GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("key right up\nadvance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

}  // namespace
