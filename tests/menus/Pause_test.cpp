// Pause through the headless driver: Escape, P, the pad's Start or the
// window losing focus during a flight stop game time until Resume; steering
// waits; Home leaves the flight for the main menu with no reward.

#include <string>

#include "app/DriverFixture.h"

namespace {

using nlohmann::json;

// Tests drive the game with driver lines through Run and read it back through Dump. Each Dump is a
// separate JSON value, so an early one can be compared with a later one.
class PauseTest : public DriverFixture {
 public:
  // Free play, well into the flight, with rockets out.
  void Fly() {
    // A failed ASSERT here returns from Fly alone, not from the test that called it.
    Run("press OnPlayBtnClicked\nadvance 3");
    ASSERT_TRUE(Dump()["isRotate"]);
  }
};

struct Trigger {
  const char* name;
  const char* pause;   // the lines that pause
  const char* resume;  // the lines that resume
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Trigger's namespace.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Trigger& trigger, std::ostream* out) { *out << trigger.name; }

// WithParamInterface is used rather than TestWithParam because DriverFixture already brings in
// testing::Test, and a second copy of that base would be ambiguous.
class PauseTriggerTest : public PauseTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(PauseTriggerTest, GameTimeStandsStillUntilResume) {
  Fly();
  Run(GetParam().pause);
  // The baseline is taken one frame after the trigger, so the comparisons below leave out the
  // frame in which the pause takes hold.
  Run("frames 1");
  json paused = Dump();
  EXPECT_TRUE(paused["screens"]["pause"]);
  Run("advance 2");
  json later = Dump();
  EXPECT_EQ(later["time"], paused["time"]) << "no game time passes";
  EXPECT_EQ(later["player"], paused["player"]) << "nothing moves";
  EXPECT_EQ(later["tags"], paused["tags"]) << "nothing spawns";
  EXPECT_EQ(later["session"], paused["session"]);
  Run(GetParam().resume);
  Run("advance 0.5");
  json resumed = Dump();
  EXPECT_FALSE(resumed["screens"]["pause"]);
  EXPECT_GT(resumed["time"].get<double>(), later["time"].get<double>());
  EXPECT_NE(resumed["player"]["y"], later["player"]["y"]) << "the plane flies on";
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Triggers, PauseTriggerTest,
    ::testing::Values(Trigger{"EscapeThenEscape", "key escape", "key escape"},
                      Trigger{"PThenP", "key p", "key p"},
                      Trigger{"PadStartThenStart", "pad start", "pad start"},
                      Trigger{"FocusLostThenResumeButton", "focus lost", "press OnResumeBtnClicked"},
                      Trigger{"PThenEnter", "key p", "key enter"},
                      Trigger{"PadStartThenPadA", "pad start", "pad a"}),
    [](const ::testing::TestParamInfo<Trigger>& p) { return std::string(p.param.name); });

TEST_F(PauseTest, SteeringWaitsWhilePaused) {
  Fly();
  // Left goes down only after the pause and is never released, so the last step can find it still
  // held.
  Run("key p\nframes 1\nkey left down");
  double heading = Dump()["player"]["heading"];
  Run("advance 1");
  EXPECT_EQ(Dump()["player"]["heading"], heading);
  Run("pointer down 100 100\npointer move 600 900\nadvance 0.5\npointer up\nframes 1");
  EXPECT_EQ(Dump()["player"]["heading"], heading) << "the panel's veil keeps the drag from the game";
  EXPECT_TRUE(Dump()["screens"]["pause"]);
  Run("key p\nadvance 0.2");
  EXPECT_NE(Dump()["player"]["heading"], heading) << "the held key turns once time runs";
}

TEST_F(PauseTest, HomeLeavesTheFlightWithNoRewardAndNoBestScore) {
  // Stored before the flight so that a changed best score would differ from 7. The coins are
  // compared with the snapshot taken in flight, not with 30.
  Run("pref-set BEST_SCORE 7\npref-set COINS_KEY 30");
  Fly();
  json before = Dump();
  Run("key escape\nframes 1\npress OnHomeBtnClicked\nframes 2");
  json d = Dump();
  EXPECT_TRUE(d["screens"]["mainMenu"]);
  EXPECT_FALSE(d["screens"]["pause"]);
  EXPECT_FALSE(d["screens"]["result"]);
  EXPECT_FALSE(d["isRotate"]);
  EXPECT_FALSE(d["isMovement"]);
  EXPECT_FALSE(d["player"]["active"]);
  EXPECT_EQ(d["tags"]["rocket_enemy"], 0);
  EXPECT_EQ(d["tags"]["red_rocket_enemy"], 0);
  EXPECT_EQ(d["prefs"]["BEST_SCORE"], 7);
  EXPECT_EQ(d["prefs"]["COINS_KEY"], before["prefs"]["COINS_KEY"]);
  EXPECT_EQ(d["session"], before["session"]) << "the counters stay until the next Play zeroes them";
  // After a crash the result screen is up within 4 seconds, so the same wait would reveal one that
  // was merely late.
  Run("advance 4");
  EXPECT_FALSE(Dump()["screens"]["result"]) << "no result screen comes later";
  Run("key enter\nadvance 1");
  EXPECT_TRUE(Dump()["isRotate"]) << "a new flight starts as usual";
}

TEST_F(PauseTest, SettingsOpenOverThePausePanelAndEscapeClosesThemFirst) {
  Fly();
  Run("key p\nframes 1\npress OnSettingBtnClicked\nframes 1");
  json d = Dump();
  EXPECT_TRUE(d["screens"]["settings"]);
  EXPECT_TRUE(d["screens"]["pause"]);
  Run("press OnVibrateBtnClicked\nframes 1");
  EXPECT_EQ(Dump()["prefs"]["VIVBRATE_KEY"], 0);
  Run("key escape\nframes 1");
  d = Dump();
  EXPECT_FALSE(d["screens"]["settings"]);
  EXPECT_TRUE(d["screens"]["pause"]) << "one step back: the settings, not the pause";
  Run("key escape\nframes 1");
  EXPECT_FALSE(Dump()["screens"]["pause"]);
}

TEST_F(PauseTest, OutsideAFlightThePauseKeysDoNothing) {
  json before = Dump();
  Run("key p\npad start\nfocus lost\nframes 1");
  json d = Dump();
  EXPECT_FALSE(d["screens"]["pause"]);
  // Comparing the whole object means that no other screen may open or close either.
  EXPECT_EQ(d["screens"], before["screens"]);
}

}  // namespace
