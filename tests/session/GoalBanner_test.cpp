// A challenge announces its goal as its flight starts; free play does not.

#include <string>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "session/GamePlayManager.h"

namespace {

using nlohmann::json;

class GoalBannerTest : public DriverFixture {
 protected:
  // Nothing chases the plane: only the test ends a flight.
  void Fly(double seconds) {
    // Counts 60 frames to the second and rounds, so Fly(0.5) runs 30 frames. The sweep is repeated
    // before every frame because rockets may spawn at any point of the flight.
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
      for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY,
                                    config::GameObjTags::BIG_ENEMY})
        for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
      Run("frames 1");
    }
  }
  bool Shown() { return Dump()["objects"]["GoalBanner.bannerObj"]; }
};

struct Case {
  const char* mode;
  const char* prefs;  // the stored goal and level
  const char* title;
  const char* goal;
  const char* how;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its mode instead
// of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.mode; }

class GoalBannerCases : public GoalBannerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GoalBannerCases, TheFlightOpensWithTheStoredGoalThenTheBannerGoes) {
  const Case& c = GetParam();
  // The prefs are driver commands themselves, one to a line, and run before the flight starts so
  // that the banner reads the stored goal.
  Run(std::string(c.prefs) + "\nmode " + c.mode);
  EXPECT_FALSE(Shown());
  Run("press OnPlayBtnClicked");
  Fly(0.5);
  json d = Dump();
  EXPECT_TRUE(d["objects"]["GoalBanner.bannerObj"]);
  EXPECT_EQ(d["texts"]["GoalBanner.titleText"], c.title);
  EXPECT_EQ(d["texts"]["GoalBanner.goalText"], c.goal);
  EXPECT_EQ(d["texts"]["GoalBanner.howText"], c.how);
  // The checks fall at 0.5 s, 3 s and 4 s of flight, so the banner has to go between the last two.
  Fly(2.5);
  EXPECT_TRUE(Shown()) << "long enough to read";
  Fly(1.0);
  EXPECT_FALSE(Shown()) << "then out of the way";
}

// Counter appears twice to cover both "1 red mine" and "3 red mines". Waves and the first Counter
// case store no level and expect LEVEL 1. The index in the test name keeps the two Counter names
// apart, as GoogleTest needs unique ones.
INSTANTIATE_TEST_SUITE_P(
    EveryChallenge, GoalBannerCases,
    ::testing::Values(
        Case{"Trail", "pref-set TRIAL_TIME_KEY 15\npref-set TRIAL_COIN_COUNTER_KEY 2", "TRIAL  \xC2\xB7  LEVEL 2",
             "Survive 15 s", "Dodge every rocket: more come as the clock runs"},
        Case{"Counter", "pref-set COUNTER_KEY 1", "COUNTER  \xC2\xB7  LEVEL 1", "Destroy 1 red mine",
             "A rocket hitting a red rocket lays a mine: lure rockets into mines, never touch one"},
        Case{"Counter", "pref-set COUNTER_KEY 3\npref-set COUNTER_COIN_COUNTER_KEY 3", "COUNTER  \xC2\xB7  LEVEL 3",
             "Destroy 3 red mines", "A rocket hitting a red rocket lays a mine: lure rockets into mines, never touch one"},
        Case{"Waves", "pref-set WAVES_KEY 5", "WAVES  \xC2\xB7  LEVEL 1", "Destroy 5 rockets", "Make rockets collide"},
        Case{"Enemies", "pref-set ENEMIES_KEY 2\npref-set ENEMIES_COIN_COUNTER_KEY 2", "ENEMIES  \xC2\xB7  LEVEL 2",
             "Destroy 2 motherships", "Fly close to make them launch, then lure their rockets back into them"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.mode) + std::to_string(p.index); });

TEST_F(GoalBannerTest, FreePlayHasNoBannerAndACrashTakesItAway) {
  Run("press OnPlayBtnClicked");
  Fly(0.5);
  EXPECT_FALSE(Shown());
  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  // Gives the first flight's end time to play out before the replay button is pressed.
  Fly(4.0);

  Run("mode Waves\npress OnReplayBtnClicked");
  Fly(0.5);
  EXPECT_TRUE(Shown());
  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  // Only about 1.1 s after the start, when an undisturbed banner would still show (the cases above
  // see it at 3 s), so its absence here comes from the crash and not from its time running out.
  Fly(0.6);
  EXPECT_FALSE(Shown()) << "the end of the flight matters more";
}

}  // namespace
