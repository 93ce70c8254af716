// The session controller where stored values or late reports could push it
// off its rails: one game over per session, pending steps that die with
// their session, balances at the top of the range, huge stored goals, and
// coins nobody picks up.

#include <climits>

#include "app/DriverFixture.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "session/BigEnemyController.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

using config::GameObjTags;
using nlohmann::json;
using session::GamePlayManager;

class SessionControllerTest : public DriverFixture {
 protected:
  GamePlayManager& Manager() { return *GamePlayManager::Instance(); }
  session::GamePlayZone& Zone() { return *Manager().mZone(); }

  // A session in the mode, with the spawner quiet so the test makes every
  // report itself; `far` is a point well out of the plane's way.
  void StartPlay(const std::string& mode) {
    Run("mode " + mode);
    Manager().OnPlayBtnClicked();
    for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(config::GameData::Instance().isRotate);
    Run("advance 0.2");  // the plane shows
    Zone().rocketEnemyRoutine.Stop();
    Zone().redEnemyRoutine.Stop();
    far = &world.CreateObject("Far");
    far->transform().SetPosition(Zone().player->transform().position() + glm::vec3(300.0f, 0.0f, 0.0f));
  }
  int Count(std::string_view tag) { return static_cast<int>(world.FindGameObjectsWithTag(tag).size()); }
  void ClearRockets() {
    for (auto* o : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY)) world.DestroyNow(*o);
  }
  // The state now; the game overs logged since the last dump are added up.
  json Look() {
    json d = Dump();
    for (const json& line : d["log"])
      if (line["text"].get<std::string>().rfind("Game Over|", 0) == 0) ++gameOvers;
    return d;
  }

  engine::GameObject* far = nullptr;
  int gameOvers = 0;
};

// ---- a session ends once ----

// In Counter, a red enemy a slowed rocket destroys after the crash still
// counts, and used to reach the goal: a second game over showed the crashed
// plane, paid the reward and raised the level.
TEST_F(SessionControllerTest, ARedEnemyDestroyedAfterACrashCannotCompleteTheSession) {
  StartPlay("Counter");
  Manager().OnPlayerDestroyed(false);
  Run("advance 1");
  Manager().OnRedEnemyDestroyed(false);
  json d = Look();
  EXPECT_EQ(d["texts"]["GamePlayZone.scoreText"], "1/1") << "the late kill still counts";
  EXPECT_FALSE(d["player"]["active"]) << "the crashed plane stays hidden";
  EXPECT_TRUE(d["prefs"]["COUNTER_KEY"].is_null()) << "the goal is not raised by a crashed session";
  // The plane flying into a red enemy in the slow seconds ends nothing either.
  Manager().OnRedEnemyDestroyed(true);

  Run("advance 2.2");
  d = Look();
  EXPECT_TRUE(d["screens"]["result"]);
  EXPECT_EQ(d["texts"]["GameOverAndCompleteZone.gameStatus"], "FAILED");
  EXPECT_EQ(gameOvers, 1);
  Run("advance 4");
  d = Look();
  EXPECT_EQ(d["texts"]["GameOverAndCompleteZone.gameStatus"], "FAILED") << "never refilled as COMPLETED";
  EXPECT_TRUE(d["prefs"]["COUNTER_COIN_COUNTER_KEY"].is_null()) << "no level raised";
  EXPECT_TRUE(d["prefs"]["COIN_KEY"].is_null() || d["prefs"]["COIN_KEY"] == 0) << "no reward paid";
}

// After a completion the goal read anew is the raised one, which the next
// kill would reach again.
TEST_F(SessionControllerTest, AKillAfterACompletionCompletesNothingMore) {
  StartPlay("Counter");
  Manager().OnRedEnemyDestroyed(false);
  ASSERT_EQ(Look()["prefs"]["COUNTER_KEY"], 2);
  Manager().OnRedEnemyDestroyed(false);
  json d = Look();
  EXPECT_EQ(d["prefs"]["COUNTER_KEY"], 2) << "raised once";
  EXPECT_EQ(gameOvers, 1);
  EXPECT_TRUE(d["player"]["active"]);
  Run("advance 3.2");
  EXPECT_EQ(Look()["prefs"]["COUNTER_COIN_COUNTER_KEY"], 2) << "one level for one completion";
}

// A session started before the last one's end has run its course (only a
// script can do that today) is not stopped, swept or covered by it.
TEST_F(SessionControllerTest, ANewSessionCancelsWhatTheLastEndLeftPending) {
  StartPlay("None");
  engine::Ref<engine::GameObject> oldRocket(world.Instantiate(Zone().rocketEnemyTemplate, far->transform().position()));
  oldRocket->tag = GameObjTags::ROCKET_ENEMY;
  Manager().OnPlayerDestroyed(false);
  Run("advance 1");
  Manager().OnPlayBtnClicked();
  Run("frames 1");
  EXPECT_FALSE(oldRocket) << "the old session's sweep is done at once";
  Run("advance 0.5");
  json d = Look();
  ASSERT_TRUE(d["isRotate"]);
  const int vibrations = d["device"]["vibrations"];
  Run("advance 4");
  d = Look();
  EXPECT_TRUE(d["isRotate"]) << "the new session plays on";
  EXPECT_TRUE(d["isMovement"]) << "the old result step did not stop it";
  EXPECT_FALSE(d["screens"]["result"]) << "nor cover it";
  EXPECT_EQ(d["device"]["vibrations"], vibrations) << "nor sweep it 2 s after the old end";
  EXPECT_TRUE(d["player"]["active"]);
}

// ---- values at the top of the range ----

TEST_F(SessionControllerTest, BalancesAndRewardsStopAtTheTopOfTheRange) {
  Run("pref-set COIN_KEY 2147483647");
  Manager().OnCoinReceived();
  EXPECT_EQ(Look()["prefs"]["COIN_KEY"], INT_MAX) << "a coin at the top keeps the top";

  // A completion at the highest level pays what still fits and keeps the level.
  Run("pref-set COIN_KEY 2147483000\npref-set WAVES_KEY 1\npref-set WAVES_COIN_COUNTER_KEY 2147483647");
  StartPlay("Waves");
  Manager().OnRocketEnemyDestroyed(far->transform(), false, false);
  ClearRockets();
  Run("advance 3.2");
  json d = Look();
  ASSERT_TRUE(d["screens"]["result"]);
  EXPECT_EQ(d["texts"]["GameOverAndCompleteZone.gameStatus"], "COMPLETED");
  EXPECT_EQ(d["prefs"]["COIN_KEY"], INT_MAX);
  EXPECT_EQ(d["prefs"]["WAVES_COIN_COUNTER_KEY"], INT_MAX);
  EXPECT_EQ(d["texts"]["GameOverAndCompleteZone.earnedCoinText"], "+" + std::to_string(INT_MAX));
  Run("advance 2");
  const long long shown = std::stoll(Look()["texts"]["GameOverAndCompleteZone.totalCoinText"].get<std::string>());
  EXPECT_GT(shown, 2147483000LL);
  EXPECT_LE(shown, INT_MAX);
}

// ---- huge stored goals ----

TEST_F(SessionControllerTest, AHugeEnemiesGoalPutsABoundedNumberOnTheFieldAtOnce) {
  Run("pref-set ENEMIES_KEY 1000000");
  StartPlay("Enemies");
  Run("advance 2");
  const int onField = Count(GameObjTags::BIG_ENEMY);
  EXPECT_GT(onField, 1);
  EXPECT_LE(onField, GamePlayManager::maxLiveBigEnemies);
  EXPECT_EQ(Look()["texts"]["GamePlayZone.scoreText"], "0/1000000") << "the goal itself stays";
  // As big enemies go, others take their places, so the goal stays reachable.
  auto enemies = world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
  for (int i = 0; i < 3; ++i) enemies[static_cast<std::size_t>(i)]->GetComponent<session::BigEnemyController>()->DestroySelf();
  Run("frames 10");
  EXPECT_EQ(Count(GameObjTags::BIG_ENEMY), onField);
  // Once the session is over no more come.
  Manager().OnPlayerDestroyed(false);
  Run("advance 2.5");
  EXPECT_EQ(Count(GameObjTags::BIG_ENEMY), 0);
  EXPECT_FALSE(Zone().bigEnemyRoutine.IsRunning());
}

// ---- coins nobody picks up ----

TEST_F(SessionControllerTest, PastTwentyCoinsTheOldestFadesAway) {
  StartPlay("None");
  std::vector<engine::Ref<engine::GameObject>> dropped;
  for (int i = 0; i < 23; ++i) {
    far->transform().SetPosition(far->transform().position() + glm::vec3(0.0f, 2.0f, 0.0f));
    Manager().OnRocketEnemyDestroyed(far->transform(), true, false);
    ClearRockets();
    for (engine::GameObject* coin : world.FindGameObjectsWithTag(GameObjTags::COIN_TAG))
      if (std::find(dropped.begin(), dropped.end(), engine::Ref<engine::GameObject>(coin)) == dropped.end())
        dropped.emplace_back(coin);
    EXPECT_LE(Count(GameObjTags::COIN_TAG), 20) << "coin " << i + 1;
    Run("advance 0.35");
  }
  ASSERT_EQ(dropped.size(), 23u) << "every kill 0.35 s apart drops one";
  Run("advance 0.6");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(dropped[static_cast<std::size_t>(i)]) << "the oldest have faded away";
  for (int i = 3; i < 23; ++i) EXPECT_TRUE(dropped[static_cast<std::size_t>(i)]) << "coin " << i + 1 << " stays";
  EXPECT_EQ(Look()["tags"]["coin"], 20);
}

}  // namespace
