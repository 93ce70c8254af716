// The big enemy in the real game scene: when it launches, what destroys it,
// and the Enemies challenge it is the target of.

#include <algorithm>
#include <cmath>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "engine/PolygonShape2D.h"
#include "engine/Body2D.h"
#include "session/BigEnemyController.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using nlohmann::json;
using session::BigEnemyController;
using session::GamePlayManager;

// The usual order is Start, then PlaceBay0At, then frames: Start stops the world, so the distance
// set afterwards holds while the launches are counted. Tests about movement turn it on again or do
// without Start.
class BigEnemyTest : public DriverFixture {
 protected:
  // An Enemies session with the world held still: the plane and the camera
  // stay put, so screen distances are the test's to set.
  BigEnemyController& Start(int goal = 1) {
    // The stored goal has to be in place before Play, because it also sets how many big enemies
    // the session holds: goal 2 gives two.
    Run("pref-set ENEMIES_KEY " + std::to_string(goal) + "\nmode Enemies");
    GamePlayManager::Instance()->OnPlayBtnClicked();
    // These frames run before movement is switched off, so the big enemies exist by the time they
    // are looked up below.
    Run("frames 14");
    auto& data = config::GameData::Instance();
    data.isMovement = false;
    auto* zone = GamePlayManager::Instance()->mZone();
    // Takes away the speed the plane gained in those frames, which would otherwise carry it off
    // its spot.
    zone->player->gameObject().GetComponent<engine::Body2D>()->velocity = {0, 0};
    auto enemies = world.FindGameObjectsWithTag(config::GameObjTags::BIG_ENEMY);
    EXPECT_EQ(enemies.size(), static_cast<std::size_t>(goal));
    return *enemies.front()->GetComponent<BigEnemyController>();
  }
  // Puts the big enemy, resting and turned about so that its hull lies
  // beyond bay 0, with bay 0 `distance` screen pixels (as the big enemy
  // measures them) straight above the plane.
  void PlaceBay0At(BigEnemyController& enemy, float distance) {
    auto* zone = GamePlayManager::Instance()->mZone();
    engine::Camera* camera = engine::Camera::main();
    glm::vec3 planeChild = zone->player->transform().GetChild(0)->position();
    enemy.transform().SetRotation(engine::RotationZ(180.0f));
    // The half turn flips the bay's offset from the hull's centre: (0, 1) becomes (0, -1).
    // Subtracting that from the wanted bay position puts the centre above the bay, on the side
    // away from the plane.
    glm::vec3 bayLocal = engine::RotationZ(180.0f) * enemy.enemyTransforms[0]->localPosition;
    // The measure is three-dimensional: pixels across, world units of depth.
    float depth = camera->WorldToScreenPoint(planeChild).z - camera->WorldToScreenPoint({0, 0, 0}).z;
    // Pythagoras leaves the part of the distance that lies across the screen, then turns pixels
    // into world units. With distance 250 and a depth of 70, 240 pixels remain. The distance must
    // be at least the size of the depth, or the root is not a number.
    float across = std::sqrt(distance * distance - depth * depth) * camera->UnitsPerPixel();
    glm::vec3 bay(planeChild.x, planeChild.y + across, 0.0f);
    enemy.transform().SetPosition(bay - bayLocal);
    // The enemy drifts toward this anchor, so the anchor goes where the enemy is and leaves it
    // nowhere to go.
    enemy.point->transform().SetPosition(enemy.transform().position());
  }
  // The tag alone would also count rockets that a test puts in itself, as the cap test does; the
  // name picks out the launched ones.
  int Launched() {
    auto rockets = world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY);
    return static_cast<int>(std::count_if(rockets.begin(), rockets.end(), [](auto* r) { return r->name == "Enemy"; }));
  }
  // Runs frames, taking every launched rocket far away (the world is held
  // still, so it would sit in its bay), and counts the launches.
  int RunCountingLaunches(int frames) {
    int launches = 0;
    for (int i = 0; i < frames; ++i) {
      Run("frames 1");
      // A rocket still left of x = 40 is new. Once counted it is parked at 53, 56 and so on, past
      // that limit, so later frames skip it. Its position is noted before the move, as that shows
      // which bay it left.
      for (auto* r : world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY))
        if (r->name == "Enemy" && r->transform().position().x < 40.0f) {
          ++launches;
          launchBays.push_back(r->transform().position());
          r->transform().SetPosition({50.0f + 3.0f * static_cast<float>(launches), 50.0f, 0.0f});
        }
    }
    return launches;
  }
  std::vector<glm::vec3> launchBays;
  static int Yes(const json& log) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const json& l) { return l["text"] == "yes"; }));
  }
};

TEST_F(BigEnemyTest, LaunchesFromBayZeroWithinReachIncludingTheEdge) {
  struct Case {
    float distance;
    int launches;
  };
  // The two distances sit on either side of the reach: 249.99 pixels still launches, 250.5 does
  // not.
  for (const Case c : {Case{249.99f, 1}, Case{250.5f, 0}}) {
    SCOPED_TRACE(c.distance);
    BigEnemyController& enemy = Start();
    PlaceBay0At(enemy, c.distance);
    Dump();
    Run("frames 2");
    EXPECT_EQ(Launched(), c.launches);
    if (c.launches) {
      auto rocket = world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY).front();
      EXPECT_NEAR(glm::distance(rocket->transform().position(), enemy.enemyTransforms[0]->position()), 0.0f, 0.2f);
      EXPECT_FALSE(rocket->GetComponent<engine::PolygonShape2D>()->enabled()) << "collider off at launch";
      EXPECT_GE(Yes(Dump()["log"]), 1);
    }
    // Start expects exactly as many big enemies as the goal, so this session has to end and clear
    // away before the next case begins.
    GamePlayManager::Instance()->GameOver(false, false);
    Run("advance 3.5");
  }
}

TEST_F(BigEnemyTest, OneRocketASecondWhileInReachAndPointZeroHasPriority) {
  BigEnemyController& enemy = Start();
  PlaceBay0At(enemy, 200.0f);  // bay 1 is within reach too
  Dump();
  EXPECT_EQ(RunCountingLaunches(1), 1);
  EXPECT_TRUE(enemy.canInstantiate_1);
  EXPECT_FALSE(enemy.canInstantiate_2);
  // At 60 frames a second, 150 frames are 2.5 seconds: long enough for the launches at 1 and 2
  // seconds, too short for one at 3.
  EXPECT_EQ(RunCountingLaunches(150), 2) << "then at 1 and 2 s";
  EXPECT_GE(Yes(Dump()["log"]), 150) << "the line is written every frame in reach";
  for (const auto& at : launchBays)
    EXPECT_LT(glm::distance(glm::vec2(at), glm::vec2(enemy.enemyTransforms[0]->position())), 0.2f)
        << "every rocket from bay 0";
}

TEST_F(BigEnemyTest, NothingLaunchesAtTheRocketCap) {
  BigEnemyController& enemy = Start();
  auto* zone = GamePlayManager::Instance()->mZone();
  int earning = config::GameConstants::GetEarning();
  // The bound is inclusive, so one rocket more than GetEarning() is put out: a value of 5 would
  // give 6, at x = 40 to 55. They stand well away from the plane and the big enemy, so none of
  // them hits anything.
  for (int i = 0; i <= earning; ++i) {
    auto& r = world.Instantiate(zone->rocketEnemyTemplate, {40.0f + 3.0f * static_cast<float>(i), 40.0f, 0.0f});
    r.tag = config::GameObjTags::ROCKET_ENEMY;
  }
  PlaceBay0At(enemy, 200.0f);
  Run("frames 30");
  EXPECT_EQ(Launched(), 0);
  EXPECT_FALSE(enemy.CanInstentiate()) << "all flags drop";
}

TEST_F(BigEnemyTest, GameOverDuringALaunchWaitEndsTheRemainingPasses) {
  BigEnemyController& enemy = Start();
  PlaceBay0At(enemy, 200.0f);
  // The first launch has happened and the next is about a second off, so the game over below falls
  // inside that wait.
  ASSERT_EQ(RunCountingLaunches(2), 1);
  GamePlayManager::Instance()->GameOver(true, false);
  // 90 frames are 1.5 seconds, longer than the gap between launches, so a launch still pending
  // would be counted.
  EXPECT_EQ(RunCountingLaunches(90), 0);
  EXPECT_FALSE(enemy.isInstentiating) << "the routine ran out its passes at once";
}

TEST_F(BigEnemyTest, ItsOwnRocketStillInsideWhenTheColliderWakesDestroysIt) {
  // With a goal of two, this one kill does not complete the challenge, and the score reads 1/2.
  BigEnemyController& enemy = Start(2);
  // The Ref tests false once its object is destroyed. The plain reference enemy must not be used
  // after that.
  engine::Ref<engine::GameObject> target(enemy.gameObject());
  PlaceBay0At(enemy, 200.0f);
  // Keep the launched rocket inside the hull: it does not move while the
  // world is held still.
  Run("frames 2");
  ASSERT_EQ(Launched(), 1);
  auto rocket = world.FindGameObjectsWithTag(config::GameObjTags::ROCKET_ENEMY).front();
  // The collider is off at launch, so the rocket can lie at the hull's centre without a hit until
  // it wakes, which happens within the half second run below.
  rocket->transform().SetPosition(enemy.transform().position());
  rocket->GetComponent<engine::Body2D>()->velocity = {0, 0};
  Run("advance 0.5");
  EXPECT_FALSE(target) << "destroyed by its own rocket";
  json d = Dump();
  EXPECT_EQ(d["session"]["bigEnemyKillCounter"], 1);
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], "1/2");
  EXPECT_EQ(d["tags"]["coin"], 4) << "one coin per emission point";
}

TEST_F(BigEnemyTest, EnemiesGoalTwoCompletesOnTheSecondKill) {
  Start(2);
  auto enemies = world.FindGameObjectsWithTag(config::GameObjTags::BIG_ENEMY);
  ASSERT_EQ(enemies.size(), 2u);
  auto* zone = GamePlayManager::Instance()->mZone();
  // Drops a rocket on the enemy's centre and gives the contact three frames to take effect. The
  // list of enemies was fetched before the first hit, which destroys only enemies[0], so
  // enemies[1] is still good for the second.
  auto hit = [&](engine::GameObject* enemy) {
    auto& r = world.Instantiate(zone->rocketEnemyTemplate, enemy->transform().position());
    r.tag = config::GameObjTags::ROCKET_ENEMY;
    Run("frames 3");
  };
  hit(enemies[0]);
  json d = Dump();
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], "1/2");
  EXPECT_EQ(d["tags"]["coin"], 4);
  EXPECT_TRUE(d["isRotate"]);
  // Read after the first kill, so the one extra vibration expected below belongs to the
  // completion.
  int vibrations = d["device"]["vibrations"];
  hit(enemies[1]);
  d = Dump();
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], "2/2");
  // Completing goal 2 stores the next goal, 3.
  EXPECT_EQ(d["prefs"]["ENEMIES_KEY"], 3);
  EXPECT_EQ(d["device"]["vibrations"], vibrations + 1);
  EXPECT_FALSE(d["isRotate"]);
  EXPECT_TRUE(d["player"]["active"]) << "completed: the plane stays shown";
}

TEST_F(BigEnemyTest, DriftsToItsAnchorNoFasterThanItsSpeed) {
  BigEnemyController& enemy = Start();
  // Start switched movement off, and the drift needs it.
  config::GameData::Instance().isMovement = true;
  enemy.transform().SetPosition({0, -12, 0});
  enemy.point->transform().SetPosition({0, 0, 0});
  glm::vec3 before = enemy.transform().position();
  Run("frames 30");
  float moved = glm::distance(enemy.transform().position(), before);
  // 30 frames are half a second, hence the speed times 0.5; the 0.2 is slack.
  EXPECT_LE(moved, config::GameConstants::QUEST_MOVE_SPEED * 0.5f + 0.2f);
  EXPECT_GT(moved, 3.0f) << "it does move toward its anchor";
  Run("advance 3");
  EXPECT_LT(glm::distance(glm::vec2(enemy.transform().position()), glm::vec2(0, 0)), 0.05f) << "and rests there";
}

}  // namespace

namespace {

// Start is not used here because it would stop the enemies before they gather; they need these 3
// seconds of movement.
TEST_F(BigEnemyTest, BigEnemiesGatherSideBySideNotOnTopOfEachOther) {
  Run("pref-set ENEMIES_KEY 3\nmode Enemies");
  GamePlayManager::Instance()->OnPlayBtnClicked();
  Run("advance 3");
  auto enemies = world.FindGameObjectsWithTag(config::GameObjTags::BIG_ENEMY);
  ASSERT_EQ(enemies.size(), 3u);
  // Starting j at i + 1 checks each pair once: 0-1, 0-2 and 1-2.
  for (std::size_t i = 0; i < enemies.size(); ++i)
    for (std::size_t j = i + 1; j < enemies.size(); ++j)
      EXPECT_GE(glm::distance(glm::vec2(enemies[i]->transform().position()), glm::vec2(enemies[j]->transform().position())),
                2.5f);
}

}  // namespace
