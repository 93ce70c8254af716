// Long free play under the autopilot: the same seed plays the same game, and
// session after session nothing piles up and nothing goes wrong in the log.
// SKYDART_SOAK_MINUTES sets the simulated length of the soak (2 by default).

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameData.h"
#include "config/GameObjTags.h"
#include "config/PrefsKey.h"
#include "menus/GameOverAndCompleteManager.h"
#include "session/Celebration.h"
#include "session/GamePlayManager.h"

namespace {

using config::GameObjTags;
using nlohmann::json;

class SoakTest : public DriverFixture {
 protected:
  bool ResultShown() {
    auto* result = session::GamePlayManager::Instance()->mZone()->gameOverAndCompleteManager.get();
    return result && result->gameObject().activeInHierarchy();
  }
  int Count(std::string_view tag) { return static_cast<int>(world.FindGameObjectsWithTag(tag).size()); }
};

// The game's own error lines: the end of a session and the plane's contacts.
bool Expected(const engine::LogLine& line) {
  static const std::regex gameOver(R"(^Game Over\|(True|False)<(True|False)$)");
  static const std::regex contact(R"(:(Collide Rocket|Collide Coin|Collide Red Enemy|Player Big Collide):)");
  return line.level != engine::LogLevel::Error || std::regex_search(line.text, gameOver) ||
         std::regex_search(line.text, contact);
}

double SoakMinutes() {
  const char* text = std::getenv("SKYDART_SOAK_MINUTES");
  double minutes = text ? std::atof(text) : 0.0;
  return minutes > 0.0 ? minutes : 2.0;
}

TEST_F(SoakTest, FreePlayRunsSessionAfterSessionWithinItsBounds) {
  const int earning = config::GameConstants::GetEarning();
  const auto baseline = static_cast<int>(world.Objects().size());
  Run("mode None\nautopilot on\npress OnPlayBtnClicked");

  struct Loose {
    engine::Ref<engine::GameObject> smoke;
    double since;
  };
  std::vector<Loose> looseSmoke;
  int sessions = 1;
  int maxRockets = 0;
  int maxRedRockets = 0;
  int maxCoins = 0;
  int maxObjects = 0;
  int maxUnaccounted = 0;
  int maxConfetti = 0;
  double oldestSmoke = 0.0;
  long long unexpectedErrors = 0;
  const double end = world.time().time + SoakMinutes() * 60.0;
  while (world.time().time < end) {
    Run("frames 1");
    for (const engine::LogLine& line : engine::Log::TakeLines())
      if (!Expected(line) && unexpectedErrors++ < 10) ADD_FAILURE() << "unexpected error line: " << line.text;

    const double now = world.time().time;
    int rockets = Count(GameObjTags::ROCKET_ENEMY);
    int redRockets = Count(GameObjTags::RED_ROCKET_ENEMY);
    int coins = Count(GameObjTags::COIN_TAG);
    int objects = static_cast<int>(world.Objects().size());
    // A spawn is allowed while `earning` rockets (and those the rising
    // threat adds) are alive; one red rocket
    // per session at the Counter goal's default of 1.
    ASSERT_LE(rockets, earning + 1 + config::GameData::Instance().risingThreat.maxExtraRockets) << "at " << now;
    ASSERT_LE(redRockets, config::PrefsKey::GetInt(config::PrefsKey::COUNTER_KEY, 1)) << "at " << now;
    // Coins nobody picks up fade once there are too many, however long a
    // session lasts.
    ASSERT_LE(coins, session::GamePlayManager::maxLiveCoins) << "at " << now;

    // Trails left behind free themselves 6 s later (or at the next start).
    std::erase_if(looseSmoke, [](const Loose& l) { return !l.smoke; });
    for (engine::GameObject* smoke : world.FindGameObjectsWithTag(GameObjTags::ENEMY_SMOKE)) {
      if (smoke->transform().parent()) continue;
      bool tracked = std::any_of(looseSmoke.begin(), looseSmoke.end(),
                                 [&](const Loose& l) { return l.smoke.get() == smoke; });
      if (!tracked) looseSmoke.push_back({smoke, now});
    }
    for (const Loose& l : looseSmoke) oldestSmoke = std::max(oldestSmoke, now - l.since);
    ASSERT_LE(oldestSmoke, 6.0 + 2.0 / 60.0) << "a smoke trail outlived its 6 s at " << now;

    // A new best or a completion throws one celebration's confetti, which
    // goes within two seconds; it never adds up over sessions.
    int confetti = 0;
    for (const auto& object : world.Objects()) confetti += object->name == "Confetti";
    ASSERT_LE(confetti, session::Celebration().confetti) << "at " << now;
    maxConfetti = std::max(maxConfetti, confetti);

    // Everything beyond the scene itself is a rocket or a red rocket with
    // its trail, a coin, a loose trail, confetti, or a short-lived explosion.
    int accounted = baseline + 2 * (rockets + redRockets) + coins + static_cast<int>(looseSmoke.size()) +
                    Count(GameObjTags::RED_ENEMY) + confetti;
    maxUnaccounted = std::max(maxUnaccounted, objects - accounted);
    maxRockets = std::max(maxRockets, rockets);
    maxRedRockets = std::max(maxRedRockets, redRockets);
    maxCoins = std::max(maxCoins, coins);
    maxObjects = std::max(maxObjects, objects);

    if (ResultShown()) {
      Run("press OnReplayBtnClicked");
      ++sessions;
    }
  }
  RecordProperty("sessions", sessions);
  RecordProperty("maxRockets", maxRockets);
  RecordProperty("maxCoins", maxCoins);
  RecordProperty("maxObjects", maxObjects);
  RecordProperty("maxConfetti", maxConfetti);
  std::printf("soak: %.1f simulated minutes, %d sessions, at most %d rockets, %d red rockets, %d coins, %d objects "
              "(%d at the menu, %d in explosions), oldest loose trail %.2f s\n",
              SoakMinutes(), sessions, maxRockets, maxRedRockets, maxCoins, maxObjects, baseline, maxUnaccounted,
              oldestSmoke);
  EXPECT_EQ(unexpectedErrors, 0);
  EXPECT_GE(maxRockets, 1) << "the autopilot must actually meet rockets";
  // Explosions remove themselves within a second or so.
  EXPECT_LE(maxUnaccounted, 60);
  EXPECT_GE(maxCoins, 1) << "the autopilot must actually make kills that drop coins";
}

// Two in-process runs of the same seed under the autopilot.
json PlayFreeGame(const std::string& name, int seed, double seconds) {
  engine::Log::SetEcho(false);
  engine::Device::Install(std::make_unique<engine::QuietDevice>());
  auto prefsDir = std::filesystem::temp_directory_path() /
                  ("skydart-soak-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(prefsDir);
  config::GameData::Unload();
  app::Options options;
  options.headless = true;
  options.prefsDir = prefsDir.string();
  options.seed = seed;
  json result;
  {
    engine::World world;
    world.MakeCurrent();
    EXPECT_EQ(app::StartGame(world, options), "");
    std::ostringstream out;
    std::ostringstream err;
    app::HeadlessDriver driver(world, options, out, err);
    for (const char* line : {"mode None", "autopilot on", "press OnPlayBtnClicked"}) EXPECT_TRUE(driver.Execute(line, 1));
    for (double t = 0; t < seconds; t += 1.0) {
      EXPECT_TRUE(driver.Execute("advance 1", 1));
      auto* resultScreen = session::GamePlayManager::Instance()->mZone()->gameOverAndCompleteManager.get();
      if (resultScreen && resultScreen->gameObject().activeInHierarchy()) {
        EXPECT_TRUE(driver.Execute("press OnReplayBtnClicked", 1));
      }
    }
    json d = json::parse(driver.DumpJson());
    for (const char* key : {"time", "frame", "tags", "session", "prefs", "player", "texts", "device"})
      result[key] = d[key];
  }
  engine::PrefStore::Get().Close();
  config::GameData::Unload();
  std::filesystem::remove_all(prefsDir);
  return result;
}

TEST(SoakDeterminism, TheSameSeedFliesTheSameAutopilotGame) {
  json first = PlayFreeGame("first", 7, 45.0);
  json second = PlayFreeGame("second", 7, 45.0);
  EXPECT_EQ(first, second);
  EXPECT_GT(first["prefs"].size(), 0u);
}

}  // namespace
