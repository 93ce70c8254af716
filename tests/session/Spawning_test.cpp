// The spawning schedule in the real game scene: the opening wave and its cap,
// the red rockets, the turn through the spawn points, the sweep after game
// over and the rocket-free Enemies mode.

#include <algorithm>
#include <ostream>
#include <cmath>
#include <set>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "session/BigEnemyController.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;
using nlohmann::json;
using session::GamePlayManager;
using session::RocketEnemyController;

constexpr double frame = 1.0 / 60.0;

struct Spawn {
  double at;       // seconds after play started
  int liveBefore;  // rockets of the same tag alive just before it
  int point;       // nearest spawn point
};

class SpawningTest : public DriverFixture {
 protected:
  // The schedule as designed: the asset's own spawn layout and rising
  // threat (additions, tested below) are taken away.
  void SetUp() override {
    DriverFixture::SetUp();
    auto& data = config::GameData::Instance();
    data.rocketSpawns = {};
    data.risingThreat = {};
    data.bigEnemySpawns = {};
  }
  GamePlayManager& Manager() { return *GamePlayManager::Instance(); }
  session::GamePlayZone& Zone() { return *Manager().mZone(); }
  glm::vec3 PlanePosition() { return Zone().player->transform().position(); }

  // Taps Play and runs until steering and spawning are live; returns then.
  void StartPlay() {
    Manager().OnPlayBtnClicked();
    for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(config::GameData::Instance().isRotate);
    playStart = world.time().time;
  }
  double SincePlay() const { return world.time().time - playStart; }
  int Count(std::string_view tag) { return static_cast<int>(world.FindGameObjectsWithTag(tag).size()); }

  int NearestSpawnPoint(const glm::vec3& at) {
    int best = -1;
    float bestDistance = 1e9f;
    for (std::size_t i = 0; i < Zone().smallEnemySpwan.size(); ++i) {
      float d = glm::distance(glm::vec2(Zone().smallEnemySpwan[i]->position()), glm::vec2(at));
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    }
    return bestDistance < 0.5f ? best : -1;
  }

  // Notes every rocket of the tag that was not there before. Parked rockets
  // are sent far off, each to a place of its own, so they stay alive (and
  // counted) without reaching the plane or each other; the others are
  // removed.
  void Watch(std::string_view tag, std::vector<Spawn>& spawns, bool park) {
    auto live = world.FindGameObjectsWithTag(tag);
    int before = static_cast<int>(std::count_if(live.begin(), live.end(), [&](auto* o) { return known.count(o); }));
    for (engine::GameObject* rocket : live) {
      if (known.count(rocket)) continue;
      spawns.push_back({SincePlay(), before, NearestSpawnPoint(rocket->transform().position())});
      if (park) {
        known.insert(rocket);
        rocket->transform().SetPosition(PlanePosition() + glm::vec3(200.0f + 25.0f * static_cast<float>(known.size()),
                                                                    200.0f, 0.0f));
      } else {
        world.DestroyNow(*rocket);
      }
    }
  }
  // Ordinary rockets only ever come near the plane from the spawn points;
  // the tests that do not follow them remove them.
  void ClearRockets() {
    for (auto* o : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY))
      if (!known.count(o)) world.DestroyNow(*o);
  }

  double playStart = 0.0;
  std::set<engine::GameObject*> known;
};

// ---- the opening wave and the cap ----

struct CapCase {
  const char* name;
  int alreadyAlive;  // rockets alive before play starts
  int spawns;
};

void PrintTo(const CapCase& c, std::ostream* out) { *out << c.name; }

class SpawningOpeningWaveTest : public SpawningTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(SpawningOpeningWaveTest, SpawnsOnScheduleAndRespectsTheCap) {
  const CapCase& c = GetParam();
  ASSERT_EQ(config::GameConstants::GetEarning(), 3) << "the first plane's earning";
  // Stand-ins that count as live rockets but sit far off.
  for (int i = 0; i < c.alreadyAlive; ++i) {
    engine::GameObject& stand = world.CreateObject("Stand_In");
    stand.tag = GameObjTags::ROCKET_ENEMY;
    stand.transform().SetPosition({-300.0f - 20.0f * static_cast<float>(i), -300.0f, 0.0f});
    known.insert(&stand);
  }
  Run("mode None");
  StartPlay();
  std::vector<Spawn> spawns;
  while (SincePlay() < 13.0) {
    Run("frames 1");
    Watch(GameObjTags::ROCKET_ENEMY, spawns, true);
  }
  ASSERT_EQ(static_cast<int>(spawns.size()), c.spawns);
  if (c.spawns >= 1) {
    EXPECT_NEAR(spawns[0].at, 1.5, frame + 1e-6);
  }
  if (c.spawns >= 2) {
    EXPECT_NEAR(spawns[1].at, 2.0, frame + 1e-6);
  }
  for (std::size_t i = 2; i < spawns.size(); ++i) {
    double gap = spawns[i].at - spawns[i - 1].at;
    EXPECT_GE(gap, 2.0 - 1e-6) << "spawn " << i;
    EXPECT_LE(gap, 4.0 + frame + 1e-6) << "spawn " << i;
  }
  for (std::size_t i = 0; i < spawns.size(); ++i)
    EXPECT_LE(spawns[i].liveBefore, 3) << "spawn " << i << " with more than earning rockets alive";
  EXPECT_TRUE(config::GameData::Instance().isRotate) << "parked rockets never reach the plane";
}

INSTANTIATE_TEST_SUITE_P(Earning3, SpawningOpeningWaveTest,
                         ::testing::Values(CapCase{"EmptySky", 0, 4}, CapCase{"TwoAlive", 2, 2},
                                           CapCase{"ThreeAlive", 3, 1}, CapCase{"FourAlive", 4, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- red rockets ----

struct RedCase {
  const char* mode;
  int redRockets;
};

void PrintTo(const RedCase& c, std::ostream* out) { *out << c.mode; }

class SpawningRedRocketTest : public SpawningTest, public ::testing::WithParamInterface<RedCase> {};

TEST_P(SpawningRedRocketTest, AsManyAsTheCounterGoalSevenSecondsApartAtTheThirdPoint) {
  const RedCase& c = GetParam();
  Run("pref-set COUNTER_KEY 3\npref-set TRIAL_TIME_KEY 40");
  Run(std::string("mode ") + c.mode);
  StartPlay();
  std::vector<Spawn> reds;
  std::vector<engine::GameObject*> redObjects;
  while (SincePlay() < 23.0) {
    Run("frames 1");
    // Note the flags before the rocket is parked.
    for (auto* o : world.FindGameObjectsWithTag(GameObjTags::RED_ROCKET_ENEMY))
      if (!known.count(o)) redObjects.push_back(o);
    for (auto* o : redObjects) {
      if (known.count(o)) continue;
      auto* controller = o->GetComponent<RocketEnemyController>();
      ASSERT_NE(controller, nullptr);
      EXPECT_EQ(o->name, "Red_Rocket_Enemy");
      EXPECT_TRUE(controller->isRedRocketEnemy);
      EXPECT_EQ(controller->canGenerateRedEnemy, std::string(c.mode) == "Counter");
    }
    Watch(GameObjTags::RED_ROCKET_ENEMY, reds, true);
    ClearRockets();
    for (auto* o : world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY)) world.DestroyNow(*o);
  }
  ASSERT_EQ(static_cast<int>(reds.size()), c.redRockets);
  for (std::size_t i = 0; i < reds.size(); ++i) {
    EXPECT_NEAR(reds[i].at, 7.0 * static_cast<double>(i + 1), frame + 1e-6) << "red rocket " << i;
    EXPECT_EQ(reds[i].point, 2) << "red rocket " << i;
  }
  EXPECT_TRUE(config::GameData::Instance().isRotate);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpawningRedRocketTest,
                         ::testing::Values(RedCase{"None", 3}, RedCase{"Counter", 3}, RedCase{"Waves", 3},
                                           RedCase{"Trail", 3}, RedCase{"Enemies", 0}),
                         [](const auto& p) { return std::string(p.param.mode); });

// ---- the turn through the spawn points ----

TEST_F(SpawningTest, PointsAreUsedInTurnSkippingOneAfterTheFirstAndCarryOver) {
  ASSERT_EQ(Zone().smallEnemySpwan.size(), 5u);
  Run("mode None");
  StartPlay();
  std::vector<Spawn> spawns;
  while (SincePlay() < 13.0) {
    Run("frames 1");
    Watch(GameObjTags::ROCKET_ENEMY, spawns, false);
  }
  // Each reported kill brings one rocket at once, at the next point.
  engine::GameObject& far = world.CreateObject("Far");
  far.transform().SetPosition(PlanePosition() + glm::vec3(300.0f, 0.0f, 0.0f));
  for (int i = 0; i < 6; ++i) {
    Manager().OnRocketEnemyDestroyed(far.transform(), false, false);
    Watch(GameObjTags::ROCKET_ENEMY, spawns, false);
    Run("frames 1");
  }
  Manager().OnPlayerDestroyed(false);
  Run("advance 3.5");
  ASSERT_TRUE(Dump()["screens"]["result"]);
  Run("press OnReplayBtnClicked");
  for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
  playStart = world.time().time;
  while (SincePlay() < 2.5) {
    Run("frames 1");
    Watch(GameObjTags::ROCKET_ENEMY, spawns, false);
  }
  std::vector<int> points;
  for (const Spawn& s : spawns) points.push_back(s.point);
  // Opening wave 0, (1 skipped), 2, 3, 4; six kills 0..4, 0; the next
  // session's opening wave goes on from 1, skipping 2.
  EXPECT_EQ(points, (std::vector<int>{0, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 3}));
}

// ---- the sweep after game over ----

struct SweepCase {
  const char* name;
  const char* mode;
  int vibrate;          // the stored switch
  bool completeGoal;    // end by reaching the goal rather than a crash
  int vibrationsAtEnd;  // right after the session ended
  int vibrationsAfterSweep;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class SpawningSweepTest : public SpawningTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SpawningSweepTest, VibratesWhenSwitchedOnAndClearsTheSky) {
  const SweepCase& c = GetParam();
  Run("pref-set VIVBRATE_KEY " + std::to_string(c.vibrate) + "\npref-set WAVES_KEY 1\npref-set ENEMIES_KEY 1");
  Run(std::string("mode ") + c.mode);
  StartPlay();
  // The opening wave's first two rockets are out, still far from the plane.
  while (SincePlay() < 2.2) Run("frames 1");
  engine::GameObject& far = world.CreateObject("Far");
  far.transform().SetPosition(PlanePosition() + glm::vec3(300.0f, 0.0f, 0.0f));
  if (!c.completeGoal) {
    Manager().OnPlayerDestroyed(false);
  } else if (std::string(c.mode) == "Enemies") {
    auto bigEnemies = world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
    ASSERT_EQ(bigEnemies.size(), 1u);
    Manager().OnBigEnemyDestroyed(*bigEnemies[0]->GetComponent<session::BigEnemyController>(), true);
  } else {
    Manager().OnRocketEnemyDestroyed(far.transform(), true, false);
  }
  json d = Dump();
  ASSERT_FALSE(d["isRotate"]);
  EXPECT_EQ(d["player"]["active"], c.completeGoal);
  EXPECT_EQ(d["device"]["vibrations"], c.vibrationsAtEnd);
  EXPECT_GE(d["tags"]["rocket_enemy"].get<int>() + d["tags"]["big_enemy"].get<int>() + d["tags"]["coin"].get<int>(), 1)
      << "something is left for the sweep";
  Run("advance 1.9");
  EXPECT_EQ(Dump()["device"]["vibrations"], c.vibrationsAtEnd) << "not before 2 s";
  Run("advance 0.2");
  d = Dump();
  EXPECT_EQ(d["device"]["vibrations"], c.vibrationsAfterSweep);
  for (const char* tag : {"rocket_enemy", "red_rocket_enemy", "big_enemy", "red_enemy", "coin"})
    EXPECT_EQ(d["tags"][tag], 0) << tag;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SpawningSweepTest,
    ::testing::Values(SweepCase{"CrashSwitchOn", "None", 1, false, 1, 2},
                      SweepCase{"CrashSwitchOff", "None", 0, false, 0, 0},
                      SweepCase{"WavesGoalSwitchOn", "Waves", 1, true, 0, 1},
                      SweepCase{"WavesGoalSwitchOff", "Waves", 0, true, 0, 0},
                      SweepCase{"EnemiesGoalSwitchOn", "Enemies", 1, true, 1, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- replacements ----

struct ReplacementCase {
  const char* mode;
  int afterKill;  // rockets right after a reported kill
  int afterCoin;  // rockets 1.5 s after a picked-up coin
};

void PrintTo(const ReplacementCase& c, std::ostream* out) { *out << c.mode; }

class SpawningReplacementTest : public SpawningTest, public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(SpawningReplacementTest, KillsAndCoinsBringRocketsExceptInEnemiesMode) {
  const ReplacementCase& c = GetParam();
  Run(std::string("mode ") + c.mode);
  StartPlay();
  // Only the replacements are of interest: no opening wave, no red rockets,
  // no big enemies launching their own.
  Zone().rocketEnemyRoutine.Stop();
  Zone().redEnemyRoutine.Stop();
  Run("frames 2");
  for (std::string_view tag : {GameObjTags::ROCKET_ENEMY, GameObjTags::BIG_ENEMY})
    for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
  engine::GameObject& far = world.CreateObject("Far");
  far.transform().SetPosition(PlanePosition() + glm::vec3(300.0f, 0.0f, 0.0f));

  Manager().OnRocketEnemyDestroyed(far.transform(), false, false);
  EXPECT_EQ(static_cast<int>(world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY).size()), c.afterKill);
  for (auto* o : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY)) world.DestroyNow(*o);

  Manager().OnCoinReceived();
  Run("advance 1.4");
  EXPECT_EQ(world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY).size(), 0u) << "not before 1.5 s";
  Run("advance 0.2");
  json d = Dump();
  EXPECT_EQ(d["tags"]["rocket_enemy"], c.afterCoin);
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 1) << "the coin counts in every mode";
  EXPECT_TRUE(d["isRotate"]);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpawningReplacementTest,
                         ::testing::Values(ReplacementCase{"None", 1, 1}, ReplacementCase{"Waves", 1, 1},
                                           ReplacementCase{"Enemies", 0, 0}),
                         [](const auto& p) { return std::string(p.param.mode); });

// ---- additions to the schedule: where rockets enter, the rising threat,
// big enemies ahead ----

TEST_F(SpawningTest, OwnSpawnPointsTurnWithThePlaneAndRocketsStartFacingIt) {
  auto& spawns = config::GameData::Instance().rocketSpawns;
  spawns.points = {{0.0f, 20.0f}, {-10.0f, -5.0f}};
  spawns.turnWithPlane = true;
  spawns.facePlane = true;
  Run("mode None");
  StartPlay();
  // The plane has turned a quarter to the left: its nose points along -x.
  Zone().player->transform().SetRotation(engine::RotationZ(90.0f));
  Run("frames 1");
  std::vector<std::pair<glm::vec2, glm::vec2>> seen;  // offset from the plane, nose
  std::set<engine::GameObject*> counted;
  while (SincePlay() < 2.3) {
    Run("frames 1");
    for (engine::GameObject* rocket : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY))
      if (counted.insert(rocket).second) {
        glm::vec3 up = rocket->transform().up();
        seen.emplace_back(glm::vec2(rocket->transform().position() - PlanePosition()), glm::vec2(up));
      }
  }
  // The opening wave's first two: point 0, then (one skipped) point 0 again.
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [offset, nose] : seen) {
    EXPECT_NEAR(offset.x, -20.0f, 0.2f) << "20 ahead of a nose pointing along -x";
    EXPECT_NEAR(offset.y, 0.0f, 0.2f);
    EXPECT_NEAR(glm::dot(glm::normalize(nose), glm::normalize(-offset)), 1.0f, 1e-3f) << "it faces the plane";
  }
}

TEST_F(SpawningTest, TheRisingThreatAddsRoomAndSpeedStepByStepUntilPlayEnds) {
  auto& data = config::GameData::Instance();
  data.risingThreat = {2.0f, 1, 2, 0.1f, 0.15f};
  Run("mode None");
  StartPlay();
  const float base = data.rocketEnemyMoveSpeed;
  const int earning = config::GameConstants::GetEarning();
  struct Step {
    double at;
    float speed;
    int room;  // rockets allowed alive at once, beyond which nothing spawns
  };
  // The design's first step (the opening wave and its cap), then two steps
  // of growth, then no more: room and speed are capped.
  const Step steps[] = {{1.9, 1.0f, earning}, {2.1, 1.1f, earning + 1}, {4.1, 1.15f, earning + 2}, {8.1, 1.15f, earning + 2}};
  std::vector<Spawn> spawns;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    while (SincePlay() < step.at) {
      Run("frames 1");
      Watch(GameObjTags::ROCKET_ENEMY, spawns, true);
    }
    EXPECT_NEAR(data.rocketEnemyMoveSpeed, base * step.speed, 1e-4f);
    for (const Spawn& spawn : spawns) EXPECT_LE(spawn.liveBefore, step.room);
  }
  EXPECT_EQ(Count(GameObjTags::ROCKET_ENEMY), earning + 3) << "the cap's own one over, and two steps' room filled";
  Manager().OnPlayerDestroyed(false);
  Run("advance 2.5");
  EXPECT_FLOAT_EQ(data.rocketEnemyMoveSpeed, config::GameConstants::SLOW_SPEED) << "game over slows it as ever";
}

TEST_F(SpawningTest, WithoutTheAssetsAdditionsNothingGrows) {
  auto& data = config::GameData::Instance();
  Run("mode None");
  StartPlay();
  const float base = data.rocketEnemyMoveSpeed;
  std::vector<Spawn> spawns;
  while (SincePlay() < 45.0) {
    Run("frames 1");
    Watch(GameObjTags::ROCKET_ENEMY, spawns, true);
  }
  EXPECT_FLOAT_EQ(data.rocketEnemyMoveSpeed, base);
  EXPECT_EQ(Count(GameObjTags::ROCKET_ENEMY), config::GameConstants::GetEarning() + 1);
}

TEST_F(SpawningTest, BigEnemiesCanAppearAheadBesideThePathAndHoldThere) {
  config::GameData::Instance().bigEnemySpawns = {13.0f, 2.6f, 4.0f, true};
  Run("pref-set ENEMIES_KEY 2\nmode Enemies");
  StartPlay();
  Run("frames 3");
  auto big = world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
  ASSERT_EQ(big.size(), 2u);
  std::vector<glm::vec2> placed;
  for (std::size_t i = 0; i < big.size(); ++i) {
    // The plane starts at the origin, nose up.
    glm::vec2 at(big[i]->transform().position());
    EXPECT_GE(std::abs(at.x), 2.6f - 0.01f);
    EXPECT_LE(std::abs(at.x), 4.0f + 0.01f);
    EXPECT_GE(at.y, 13.0f - 0.5f);
    placed.push_back(at);
  }
  EXPECT_NE(placed[0].y, placed[1].y) << "each further one a little further on";
  Run("advance 3");
  for (std::size_t i = 0; i < big.size(); ++i)
    EXPECT_LT(glm::distance(glm::vec2(big[i]->transform().position()), placed[i]), 0.05f) << "it holds its place";
}

}  // namespace

// A rocket left trailing out of sight behind a plane that flies straight on
// comes back ahead of its nose once it has fallen back for `recycleSeconds`,
// quietly (no kill); without the field it trails on, as designed.
struct RecycleCase {
  const char* name;
  float recycleSeconds;
  bool comesBackAhead;
};
void PrintTo(const RecycleCase& c, std::ostream* os) { *os << c.name; }

class SpawningRecycleTest : public SpawningTest, public ::testing::WithParamInterface<RecycleCase> {};

TEST_P(SpawningRecycleTest, ARocketTrailingOutOfSightComesBackAheadOnlyWhenAsked) {
  auto& spawns = config::GameData::Instance().rocketSpawns;
  spawns.points = {{0.0f, 30.0f}};
  spawns.turnWithPlane = true;
  spawns.facePlane = true;
  spawns.recycleSeconds = GetParam().recycleSeconds;
  Run("mode None");
  StartPlay();
  Zone().rocketEnemyRoutine.Stop();
  Zone().redEnemyRoutine.Stop();
  ClearRockets();
  const glm::vec3 nose = Zone().player->transform().up();
  engine::GameObject& trailing =
      world.Instantiate(Zone().rocketEnemyTemplate, PlanePosition() - nose * 14.0f, engine::RotationZ(0.0f));
  trailing.tag = GameObjTags::ROCKET_ENEMY;
  trailing.GetComponent<RocketEnemyController>()->StartMovement(Zone().player->transform(), &Manager(), false, false,
                                                               false);
  const engine::Ref<engine::GameObject> watched(&trailing);
  Run("advance 6");
  const auto rockets = world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY);
  ASSERT_EQ(rockets.size(), 1u);
  const glm::vec2 offset(rockets[0]->transform().position() - PlanePosition());
  const glm::vec2 ahead(Zone().player->transform().up());
  EXPECT_EQ(!watched, GetParam().comesBackAhead);
  EXPECT_EQ(glm::dot(offset, ahead) > 0.0f, GetParam().comesBackAhead);
  EXPECT_EQ(Zone().enemyKillCounter, 0) << "taking it away is no kill";
}

INSTANTIATE_TEST_SUITE_P(Spawning, SpawningRecycleTest,
                         ::testing::Values(RecycleCase{"RecycledAfterThreeSeconds", 3.0f, true},
                                           RecycleCase{"WithoutTheFieldItTrailsOn", 0.0f, false}),
                         [](const auto& param) { return std::string(param.param.name); });
