// Scoring in the real game scene: the coin throttle, the Waves goal, what a
// red enemy destroyed by a rocket is worth in each mode, and a coin picked up
// after the goal was reached.

#include <sqlite3.h>

#include <algorithm>
#include <ostream>

#include "app/DriverFixture.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "engine/prefs/PrefStore.h"
#include "scenes/SessionTemplates.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;
using nlohmann::json;
using session::GamePlayManager;

class ScoringTest : public DriverFixture {
 protected:
  GamePlayManager& Manager() { return *GamePlayManager::Instance(); }
  session::GamePlayZone& Zone() { return *Manager().mZone(); }
  glm::vec3 PlanePosition() { return Zone().player->transform().position(); }

  // Starts a session in the mode with the spawner quiet: the test makes
  // every kill itself. Kills drop their coins at `far`, out of the plane's
  // way.
  void StartPlay(const std::string& mode) {
    Run("mode " + mode);
    Manager().OnPlayBtnClicked();
    for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(config::GameData::Instance().isRotate);
    Zone().rocketEnemyRoutine.Stop();
    Zone().redEnemyRoutine.Stop();
    far = &world.CreateObject("Far");
    far->transform().SetPosition(PlanePosition() + glm::vec3(300.0f, 0.0f, 0.0f));
  }
  // Replacement rockets would chase the plane; they are not under test here.
  void ClearRockets() {
    for (auto* o : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY)) world.DestroyNow(*o);
  }
  void Kill() {
    Manager().OnRocketEnemyDestroyed(far->transform(), true, false);
    ClearRockets();
  }
  int Coins() { return static_cast<int>(world.FindGameObjectsWithTag(GameObjTags::COIN_TAG).size()); }
  static bool Logged(const json& log, const std::string& level, const std::string& text) {
    return std::any_of(log.begin(), log.end(),
                       [&](const json& l) { return l["level"] == level && l["text"] == text; });
  }

  engine::GameObject* far = nullptr;
};

// ---- the coin throttle ----

struct ThrottleCase {
  const char* name;
  int thirdKillFrames;  // after the first kill, at 60 frames a second
  int coins;
};

void PrintTo(const ThrottleCase& c, std::ostream* out) { *out << c.name; }

class ScoringCoinThrottleTest : public ScoringTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(ScoringCoinThrottleTest, AtMostOneCoinIn300ms) {
  const ThrottleCase& c = GetParam();
  StartPlay("None");
  Kill();
  Run("frames 6");
  Kill();
  EXPECT_EQ(Coins(), 1) << "two kills within 0.3 s drop one coin";
  Run("frames " + std::to_string(c.thirdKillFrames - 6));
  Kill();
  EXPECT_EQ(Coins(), c.coins);
  EXPECT_EQ(Dump()["session"]["sessionScore"], 3) << "every kill scores, coin or not";
}

INSTANTIATE_TEST_SUITE_P(ThirdKill, ScoringCoinThrottleTest,
                         ::testing::Values(ThrottleCase{"At250ms", 15, 1}, ThrottleCase{"At283ms", 17, 1},
                                           ThrottleCase{"At300ms", 18, 2}, ThrottleCase{"At500ms", 30, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the Waves goal ----

TEST_F(ScoringTest, WavesRunsToItsGoalStoresTheNextAndEndsComplete) {
  StartPlay("Waves");
  EXPECT_EQ(Dump()["texts"]["GamePlayZone.scoreText"], "0/5");
  for (int k = 1; k <= 5; ++k) {
    const auto commits = engine::PrefStore::CommitCount();
    Kill();
    json d = Dump();
    if (k == 5) {
      EXPECT_EQ(engine::PrefStore::CommitCount(), commits + 1) << "the completion is one commit";
    }
    EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], std::to_string(k) + "/5");
    EXPECT_EQ(d["isRotate"], k < 5) << "kill " << k;
    // Kills 0.4 s apart: each one finds the coin throttle open.
    EXPECT_EQ(d["tags"]["coin"], k) << "the goal's own kill still drops its coin";
    if (k == 5) {
      EXPECT_TRUE(Logged(d["log"], "error", "Game Over|True<True"));
    }
    Run("advance 0.4");
  }
  json d = Dump();
  // The completion is saved whole at the goal: goal, reward and level.
  EXPECT_EQ(d["prefs"]["WAVES_KEY"], 10);
  EXPECT_EQ(d["prefs"]["WAVES_COIN_COUNTER_KEY"], 2);
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 5) << "the reward came with the goal";
  EXPECT_TRUE(d["player"]["active"]) << "a reached goal leaves the plane shown";
  EXPECT_FLOAT_EQ(d["speeds"]["player"].get<float>(), 0.3f);
  // Play is off: a late kill is not counted.
  Manager().OnRocketEnemyDestroyed(far->transform(), true, false);
  EXPECT_EQ(Dump()["session"]["enemyKillCounter"], 5);
  Run("advance 1.8");
  EXPECT_EQ(Dump()["tags"]["coin"], 0) << "the sweep took the coins";
  Run("advance 1.0");
  d = Dump();
  EXPECT_TRUE(d["screens"]["result"]);
  EXPECT_TRUE(d["player"]["active"]);
  EXPECT_EQ(d["prefs"]["WAVES_KEY"], 10);
  EXPECT_EQ(d["prefs"]["WAVES_COIN_COUNTER_KEY"], 2);
}

// ---- a red enemy destroyed by a rocket ----

struct RedEnemyCase {
  const char* mode;
  int counterGoal;
  int sessionScore;
  int enemyKillCounter;
  const char* scoreText;  // null where the display shows something else (the countdown)
  bool stillPlaying;
};

void PrintTo(const RedEnemyCase& c, std::ostream* out) { *out << c.mode << " with a goal of " << c.counterGoal; }

class ScoringRedEnemyTest : public ScoringTest, public ::testing::WithParamInterface<RedEnemyCase> {};

TEST_P(ScoringRedEnemyTest, CountsInFreePlayAndCounterOnly) {
  const RedEnemyCase& c = GetParam();
  Run("pref-set COUNTER_KEY " + std::to_string(c.counterGoal) + "\npref-set TRIAL_TIME_KEY 30");
  StartPlay(c.mode);
  glm::vec3 at = PlanePosition() + glm::vec3(4.0f, 4.0f, 0.0f);
  engine::Ref<engine::GameObject> mine(world.Instantiate(scenes::RedEnemyTemplate(), at));
  engine::GameObject& rocket =
      world.Instantiate(Zone().rocketEnemyTemplate, at + glm::vec3(0.3f, 0.0f, 0.0f), engine::RotationZ(90.0f));
  rocket.tag = GameObjTags::ROCKET_ENEMY;
  rocket.GetComponent<session::RocketEnemyController>()->StartMovement(Zone().player->transform(), &Manager(), false,
                                                                        false, false);
  engine::Ref<engine::GameObject> rocketRef(rocket);
  Dump();
  Run("frames 3");
  json d = Dump();
  EXPECT_FALSE(mine) << "the red enemy is destroyed";
  EXPECT_FALSE(rocketRef) << "the rocket goes with it";
  EXPECT_EQ(d["session"]["sessionScore"], c.sessionScore);
  EXPECT_EQ(d["session"]["enemyKillCounter"], c.enemyKillCounter);
  if (c.scoreText) {
    EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], c.scoreText);
  }
  EXPECT_EQ(d["tags"]["coin"], 0) << "a red enemy drops no coin";
  EXPECT_EQ(d["isRotate"], c.stillPlaying);
  if (!c.stillPlaying) {
    EXPECT_EQ(d["prefs"]["COUNTER_KEY"], c.counterGoal + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScoringRedEnemyTest,
                         ::testing::Values(RedEnemyCase{"None", 3, 1, 1, "1", true},
                                           RedEnemyCase{"Counter", 3, 0, 1, "1/3", true},
                                           RedEnemyCase{"Counter", 1, 0, 1, "1/1", false},
                                           RedEnemyCase{"Waves", 3, 0, 0, "0/5", true},
                                           RedEnemyCase{"Trail", 3, 0, 0, nullptr, true}),
                         [](const auto& p) {
                           return std::string(p.param.mode) + "Goal" + std::to_string(p.param.counterGoal);
                         });

// ---- a coin after the goal ----

TEST_F(ScoringTest, ACoinPickedUpInSlowMotionAfterTheGoalCountsAndIsSaved) {
  Run("pref-set WAVES_KEY 1");
  StartPlay("Waves");
  Manager().OnRocketEnemyDestroyed(far->transform(), false, false);
  ClearRockets();
  ASSERT_FALSE(Dump()["isRotate"]);
  world.Instantiate(Zone().coinTemplate, PlanePosition());
  Run("frames 3");
  json d = Dump();
  EXPECT_EQ(d["tags"]["coin"], 0) << "the plane took it";
  EXPECT_EQ(d["session"]["sessionCoinCounter"], 1);
  EXPECT_EQ(d["texts"]["GamePlayZone.coinText"], "1") << "the reward is counted in by the result screen";
  EXPECT_EQ(d["prefs"]["COIN_KEY"], 6) << "the reward of 5 was saved with the completion";
  // Saved the moment it was taken (into the save journal): once the worker
  // has put it into the file, another connection reads it from disk.
  engine::PrefStore::Get().Settle();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((prefsDir / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'COIN_KEY'", -1, &query, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(query, 0), 6);
  sqlite3_finalize(query);
  sqlite3_close(db);
  // Its replacement rocket would come 1.5 s later, but play is off.
  Run("advance 1.6");
  EXPECT_EQ(Dump()["tags"]["rocket_enemy"], 0);
}

}  // namespace
