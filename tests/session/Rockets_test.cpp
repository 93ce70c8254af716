// Homing rockets in the real game scene: how they fly, and what every pair
// of rockets leaves behind when they meet.

#include <algorithm>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "engine/PolygonShape2D.h"
#include "engine/SpriteRenderer.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"
#include "engine/Body2D.h"
#include "scenes/SceneParts.h"

namespace {

using nlohmann::json;
using session::GamePlayManager;
using session::RocketEnemyController;

class RocketTest : public DriverFixture {
 protected:
  void StartPlay(const char* mode) {
    Run(std::string("mode ") + mode);
    GamePlayManager::Instance()->OnPlayBtnClicked();
    Run("frames 14");
    Clear();
  }
  // Only the rockets a test places itself.
  void Clear() {
    for (std::string_view tag :
         {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY,
          config::GameObjTags::RED_ENEMY, config::GameObjTags::COIN_TAG})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
    // The spawner must not add its own during the test.
    auto* zone = GamePlayManager::Instance()->mZone();
    zone->rocketEnemyRoutine.Stop();
    zone->redEnemyRoutine.Stop();
  }
  engine::GameObject& Place(bool red, glm::vec2 offset, float heading, bool canGenerateRedEnemy) {
    auto* zone = GamePlayManager::Instance()->mZone();
    glm::vec3 plane = zone->player->transform().position();
    engine::GameObject& rocket = world.Instantiate(red ? zone->redRocketEnemyTemplate : zone->rocketEnemyTemplate,
                                                   plane + glm::vec3(offset, 0.0f), engine::RotationZ(heading));
    rocket.tag = red ? config::GameObjTags::RED_ROCKET_ENEMY : config::GameObjTags::ROCKET_ENEMY;
    rocket.GetComponent<RocketEnemyController>()->StartMovement(zone->player->transform(), GamePlayManager::Instance(),
                                                                 false, red, canGenerateRedEnemy);
    return rocket;
  }
  int LooseSmoke() {
    auto smoke = world.FindGameObjectsWithTag(config::GameObjTags::ENEMY_SMOKE);
    return static_cast<int>(std::count_if(smoke.begin(), smoke.end(), [](auto* o) { return !o->transform().parent(); }));
  }
  static int Count(const json& log, const std::string& marker) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const json& l) {
      return l["text"].get<std::string>().find(marker) != std::string::npos;
    }));
  }
};

TEST_F(RocketTest, EveryPairComesOutAsTabled) {
  struct Case {
    const char* name;
    const char* mode;
    bool firstRed;
    bool secondRed;
    int reports;
    int redEnemies;
    int smokeLeft;
  };
  const Case cases[] = {
      {"ordinary+ordinary", "None", false, false, 2, 0, 2},
      {"ordinary+red in Counter", "Counter", false, true, 2, 1, 1},
      {"ordinary+red in Waves", "Waves", false, true, 2, 0, 1},
      {"red+red", "Counter", true, true, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartPlay(c.mode);
    bool counter = std::string(c.mode) == "Counter";
    // Far from the plane, nose to nose.
    engine::Ref<engine::GameObject> first(Place(c.firstRed, {4.0f, 4.0f}, -90.0f, c.firstRed && counter));
    engine::Ref<engine::GameObject> second(Place(c.secondRed, {4.3f, 4.0f}, 90.0f, c.secondRed && counter));
    Dump();
    Run("frames 30");
    json d = Dump();
    EXPECT_FALSE(first) << "no survivors";
    EXPECT_FALSE(second) << "no survivors";
    EXPECT_EQ(d["tags"]["red_enemy"], c.redEnemies);
    EXPECT_EQ(LooseSmoke(), c.smokeLeft);
    EXPECT_EQ(Count(d["log"], ":Enemy Collide:") + Count(d["log"], ":Collide Red Enemy:"), c.reports);
    EXPECT_TRUE(d["isRotate"]) << "rockets meeting never end the session";
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 3.5");
  }
}

TEST_F(RocketTest, KillsScoreInFreePlayAndDropAtMostOneCoinIn300ms) {
  StartPlay("None");
  Place(false, {4.0f, 4.0f}, -90.0f, false);
  Place(false, {4.3f, 4.0f}, 90.0f, false);
  Run("frames 3");
  json d = Dump();
  EXPECT_EQ(d["session"]["sessionScore"], 2);
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], "2");
  EXPECT_EQ(d["tags"]["coin"], 1) << "two reports, one coin";
}

TEST_F(RocketTest, ARocketHomesAtItsSpeedAndKeepsHeadingWhileLaunching) {
  StartPlay("None");
  engine::GameObject& rocket = Place(false, {0.0f, -5.0f}, 90.0f, false);
  auto* controller = rocket.GetComponent<RocketEnemyController>();
  float before = rocket.transform().eulerAngles().z;
  Run("frames 20");
  float turned = rocket.transform().eulerAngles().z;
  EXPECT_GT(std::abs(turned - before), 30.0f) << "it turns toward the plane";

  engine::GameObject& launched = Place(false, {-4.0f, -5.0f}, 45.0f, false);
  launched.GetComponent<engine::PolygonShape2D>()->SetEnabled(false);
  auto* late = launched.GetComponent<RocketEnemyController>();
  late->StartMovement(GamePlayManager::Instance()->mZone()->player->transform(), GamePlayManager::Instance(), true,
                      false, false);
  Run("frames 20");
  EXPECT_NEAR(launched.transform().eulerAngles().z, 45.0f, 0.01f) << "straight flight for 0.4 s";
  EXPECT_FALSE(launched.GetComponent<engine::PolygonShape2D>()->enabled());
  Run("frames 6");
  EXPECT_TRUE(launched.GetComponent<engine::PolygonShape2D>()->enabled());
  EXPECT_FALSE(late->isDisableCollider);
  (void)controller;
}

TEST_F(RocketTest, AMissingTargetIsReplacedByThePlane) {
  StartPlay("None");
  engine::GameObject& decoy = world.CreateObject("decoy");
  decoy.transform().SetPosition(GamePlayManager::Instance()->mZone()->player->transform().position() +
                                glm::vec3(-6, 0, 0));
  engine::GameObject& rocket = Place(false, {0.0f, 5.0f}, 0.0f, false);
  auto* controller = rocket.GetComponent<RocketEnemyController>();
  controller->target = &decoy.transform();
  world.DestroyNow(decoy);
  Run("frames 1");
  EXPECT_EQ(controller->target.get(), &GamePlayManager::Instance()->mZone()->player->transform());
}

}  // namespace

namespace {

// One rocket of the game's template homing on a fixed mark for `seconds` at
// `fps`: its heading at the end (degrees) and its ground speed.
struct Homing {
  float heading;
  float groundSpeed;
};

Homing HomeAt(int fps, float seconds) {
  engine::World world;
  world.MakeCurrent();
  config::GameData& data = config::GameData::Instance();
  data.isMovement = true;
  data.rocketEnemyMoveSpeed = 2.9f;
  engine::GameObject& mark = world.CreateObject("Mark");
  mark.transform().SetPosition({0.0f, 0.0f, 0.0f});
  engine::GameObject& rocket =
      world.Instantiate(scenes::MakeSessionTemplates().rocket, {6.0f, 0.0f, 0.0f}, engine::RotationZ(0.0f));
  rocket.tag = config::GameObjTags::ROCKET_ENEMY;
  rocket.GetComponent<RocketEnemyController>()->StartMovement(mark.transform(), nullptr, false, false, false);
  auto* body = rocket.GetComponent<engine::Body2D>();
  const float dt = 1.0f / static_cast<float>(fps);
  world.Frame(dt);
  long long firstStep = world.time().fixedStepCount;
  glm::vec2 last = body->position();
  float path = 0.0f;
  for (int i = 1; i < static_cast<int>(std::lround(seconds * static_cast<float>(fps))); ++i) {
    world.Frame(dt);
    path += glm::distance(body->position(), last);
    last = body->position();
  }
  glm::vec3 up = rocket.transform().up();
  float steps = static_cast<float>(world.time().fixedStepCount - firstStep) * engine::Time::fixedDeltaTime;
  data.isMovement = false;
  return {std::atan2(up.y, up.x) * engine::Rad2Deg, path / steps};
}

TEST(RocketFrameRateTest, TurnsAndFliesAlikeAtAnyFrameRate) {
  // At 60 frames a second the rocket turns by the design's own factor; at
  // other rates it must close on its mark just as fast, and homing (its
  // rotation rewritten every frame) must not cost it speed.
  const Homing reference = HomeAt(60, 1.0f);
  for (int fps : {30, 50, 60, 90, 120, 144}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    Homing h = HomeAt(fps, 1.0f);
    EXPECT_NEAR(std::remainder(h.heading - reference.heading, 360.0f), 0.0f, 1.0f);
    EXPECT_NEAR(h.groundSpeed, 2.9f, 2.9f * 0.01f);
  }
  // Starting broadside to its mark, in a second it has turned toward it
  // (the shipped rockets turn weakly, so a late turn across their path
  // leaves them overshooting).
  EXPECT_GT(std::abs(std::remainder(reference.heading - 90.0f, 360.0f)), 10.0f);
}

}  // namespace

// A red rocket that has caught the plane rides along on it (it does no harm):
// it must be drawn under the plane, never hiding it, while the rockets that
// can hit the plane are drawn over it.
TEST_F(RocketTest, RedRocketsAreDrawnUnderThePlaneAndOrdinaryOnesOver) {
  StartPlay("None");
  auto* zone = GamePlayManager::Instance()->mZone();
  const int plane = zone->player->gameObject().GetComponentInChildren<engine::SpriteRenderer>()->sortingOrder;
  const int red = Place(true, {0.0f, 0.0f}, 0.0f, false).GetComponent<engine::SpriteRenderer>()->sortingOrder;
  const int ordinary = Place(false, {3.0f, 0.0f}, 0.0f, false).GetComponent<engine::SpriteRenderer>()->sortingOrder;
  EXPECT_LT(red, plane);
  EXPECT_GT(ordinary, plane);
}
