// The settings every player can use, through the headless driver as a
// player reaches them: each stored switch from a fresh install, changed,
// after a restart of the real program and with a damaged value; a key remap
// that swaps; reduced motion on a crash and a record; the gentler speed and
// its assisted flights; the two steering rates.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "app/ProgramRun.h"
#include "config/PrefsKey.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "menus/GameOverAndCompleteManager.h"
#include "session/FeedbackEffects.h"
#include "session/ImpactShake.h"
#include "session/PlayerController.h"

namespace {

using nlohmann::json;

// A stored switch: how the dialog changes it, the key it lands under, and
// the dialog's field that shows it (a text, or an object shown when on).
struct Switch {
  const char* name;
  const char* change;  // driver lines, with the settings dialog open
  const char* key;
  json changed;        // what the key holds after the change
  const char* field;   // "texts" or "objects"
  const char* shows;   // the zone field
  json usual;          // shown from a fresh install, and for a damaged value
  json shownChanged;
  const char* damaged;  // pref-set's value
  bool warns;           // whether the damaged value is reported
};

const Switch switches[] = {
    {"ReducedMotion", "press OnReducedMotionBtnClicked", "REDUCED_MOTION_KEY", 1, "objects",
     "SettingsZone.reducedMotionIMG_ON", false, true, "7", false},
    {"GentlerSpeed", "press OnGentleSpeedBtnClicked\npress OnGentleSpeedBtnClicked", "GENTLE_SPEED_KEY", 65, "texts",
     "SettingsZone.gentleSpeedText", "OFF", "65 %", "70", true},
    {"SteeringSensitivity", "press OnSteeringUpBtnClicked\npress OnSteeringUpBtnClicked\npress OnSteeringUpBtnClicked",
     "STEERING_SENSITIVITY_KEY", 130, "texts", "SettingsZone.steeringText", "100 %", "130 %", "400", true},
    // Six steps down from 100 stop at the slider's end, 50.
    {"KeyTurnRate",
     "press OnKeyTurnDownBtnClicked\npress OnKeyTurnDownBtnClicked\npress OnKeyTurnDownBtnClicked\n"
     "press OnKeyTurnDownBtnClicked\npress OnKeyTurnDownBtnClicked\npress OnKeyTurnDownBtnClicked",
     "KEY_TURN_RATE_KEY", 50, "texts", "SettingsZone.keyTurnText", "100 %", "50 %", "-5", true},
    {"KeyBinding", "press OnControlsBtnClicked\npress OnChooseKeyBtnClicked 2\nframes 1\nkey k\nframes 1",
     "KEY_BINDINGS_KEY", "a|d|k|space|r", "texts", "SettingsZone.keyPauseText", "P", "K", "\"a|a|p|space|r\"", true},
    {"PadBinding", "press OnControlsBtnClicked\npress OnChoosePadBtnClicked 0\nframes 1\npad y\nframes 1",
     "PAD_BINDINGS_KEY", "y|rb|a|b|start", "texts", "SettingsZone.padTurnLeftText", "LB", "Y", "\"lb|rb|a|b\"",
     true},
};

void PrintTo(const Switch& s, std::ostream* os) { *os << s.name; }

class StoredSwitchTest : public ::testing::TestWithParam<Switch> {};

TEST_P(StoredSwitchTest, DefaultChangeRestartAndDamagedValue) {
  const Switch& s = GetParam();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("skydart-settings-" + std::to_string(getpid()) + "-" + s.name);
  std::filesystem::remove_all(dir);
  const std::string open = "press OnSettingBtnCLicked\nframes 1\n";

  json d = LastDump(dir, open + "dump\n" + s.change + "\nframes 1\ndump\n");
  ASSERT_FALSE(d.is_null());
  EXPECT_EQ(d["prefs"][s.key], s.changed);
  EXPECT_EQ(d[s.field][s.shows], s.shownChanged);

  d = LastDump(dir, open + "dump\n");
  EXPECT_EQ(d[s.field][s.shows], s.shownChanged) << "after a restart";

  d = LastDump(dir, std::string("pref-set ") + s.key + " " + s.damaged + "\n" + open + "dump\n");
  EXPECT_EQ(d[s.field][s.shows], s.usual) << "a damaged value reads as the usual one";
  bool warned = false;
  for (const json& line : d["log"]) warned |= line["level"] == "warning" && line["text"].dump().find(s.key) != std::string::npos;
  EXPECT_EQ(warned, s.warns) << d["log"].dump();
  std::filesystem::remove_all(dir);

  // And a fresh install shows the usual value and stores nothing.
  d = LastDump(dir, open + "dump\n");
  EXPECT_EQ(d[s.field][s.shows], s.usual);
  EXPECT_TRUE(d["prefs"][s.key].is_null());
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Settings, StoredSwitchTest, ::testing::ValuesIn(switches),
                         [](const ::testing::TestParamInfo<Switch>& p) { return std::string(p.param.name); });

class SettingsTest : public DriverFixture {
 protected:
  session::GamePlayManager& Manager() { return *session::GamePlayManager::Instance(); }
  float Heading() {
    glm::vec3 r = Manager().mZone()->player->transform().right();
    return std::atan2(r.y, r.x) * engine::Rad2Deg;
  }
  json Texts() { return Dump()["texts"]; }
};

TEST_F(SettingsTest, AKeyAlreadyInUseSwapsPlacesAndEscapeCancels) {
  Run("press OnSettingBtnCLicked\npress OnControlsBtnClicked\nframes 1");
  // Turn left takes D, which turned right: turn right gets A.
  Run("press OnChooseKeyBtnClicked 0\nframes 1");
  EXPECT_EQ(Texts()["SettingsZone.keyTurnLeftText"], "Press a key");
  Run("key d\nframes 1");
  json t = Texts();
  EXPECT_EQ(t["SettingsZone.keyTurnLeftText"], "D");
  EXPECT_EQ(t["SettingsZone.keyTurnRightText"], "A");
  EXPECT_EQ(Dump()["prefs"]["KEY_BINDINGS_KEY"], "d|a|p|space|r");

  // A key with a fixed job is refused and the row keeps waiting; Escape
  // then cancels, without closing the dialog.
  Run("press OnChooseKeyBtnClicked 2\nframes 1\nkey enter\nframes 1");
  EXPECT_EQ(Texts()["SettingsZone.keyPauseText"], "Press a key");
  Run("key escape\nframes 1");
  json d = Dump();
  EXPECT_EQ(d["texts"]["SettingsZone.keyPauseText"], "P");
  EXPECT_TRUE(d["objects"]["SettingsZone.controlsObj"]) << "Escape only cancelled the choice";
  EXPECT_EQ(d["prefs"]["KEY_BINDINGS_KEY"], "d|a|p|space|r");

  // Pause takes Space from Confirm, which gets P.
  Run("press OnChooseKeyBtnClicked 2\nframes 1\nkey space\nframes 1");
  t = Texts();
  EXPECT_EQ(t["SettingsZone.keyPauseText"], "Space");
  EXPECT_EQ(t["SettingsZone.keyConfirmText"], "P");
  EXPECT_EQ(t["MainMenuZone.controlsText"], "Steer: drag around the plane, Left/Right or D/A, or a pad's stick");

  // The new keys act at once: P confirms Play, D turns left, Space pauses.
  Run("key escape\nframes 1\nkey escape\nframes 1");
  ASSERT_FALSE(Dump()["screens"]["settings"]);
  Run("key p\nframes 20");
  ASSERT_TRUE(config::GameData::Instance().isRotate) << "P pressed Play";
  float before = Heading();
  Run("key d down\nframes 30\nkey d up\nframes 1");
  EXPECT_GT(std::remainder(Heading() - before, 360.0f), 60.0f) << "D turns left (anticlockwise) now";
  Run("key space\nframes 1");
  EXPECT_TRUE(Dump()["screens"]["pause"]) << "Space pauses now";
  Run("key p\nframes 1");
  EXPECT_FALSE(Dump()["screens"]["pause"]) << "P confirms: Resume, the pause panel's main button";
}

TEST_F(SettingsTest, ThePadsButtonsSwapToo) {
  Run("press OnSettingBtnCLicked\npress OnControlsBtnClicked\npress OnChoosePadBtnClicked 2\nframes 1\npad b\nframes 1");
  json t = Texts();
  EXPECT_EQ(t["SettingsZone.padConfirmText"], "B");
  EXPECT_EQ(t["SettingsZone.padBackText"], "A");
  EXPECT_TRUE(Dump()["screens"]["settings"]) << "the B that was chosen did not also go back";
  // A d-pad direction keeps its own job.
  Run("press OnChoosePadBtnClicked 0\nframes 1\npad left\nframes 1");
  EXPECT_EQ(Texts()["SettingsZone.padTurnLeftText"], "Press a button");
  Run("key escape\nframes 1\npress OnResetControlsBtnClicked\nframes 1");
  t = Texts();
  EXPECT_EQ(t["SettingsZone.padConfirmText"], "A");
  EXPECT_EQ(Dump()["prefs"]["PAD_BINDINGS_KEY"], "");
}

TEST_F(SettingsTest, ACrashUnderReducedMotionFadesInsteadOfKnocking) {
  Run("press OnSettingBtnCLicked\npress OnReducedMotionBtnClicked\npress OnHideSettingsBtnClicked");
  StartQuietFlight("None");
  Manager().OnPlayerDestroyed(false);
  Run("frames 1");
  json e = Dump()["effects"];
  EXPECT_TRUE(e["reducedMotion"]);
  EXPECT_FALSE(e["shaking"]) << "no camera knock";
  EXPECT_EQ(e["fading"], 1) << "a short fade instead";
  EXPECT_NE(world.Find("Crash_Explode"), nullptr) << "the blast's particles stay";
  Run("advance 0.7");
  EXPECT_EQ(Dump()["effects"]["fading"], 0) << "the fade is short";

  // A record on the result screen: the badge, still, and no confetti.
  Run("advance 3");
  auto* result = Manager().mZone()->gameOverAndCompleteManager.get();
  result->SetData(false, 0, 9);
  Run("frames 5");
  json d = Dump();
  EXPECT_TRUE(d["objects"]["GameOverAndCompleteZone.newBestObj"]);
  EXPECT_EQ(d["effects"]["confetti"], 0);
}

TEST_F(SettingsTest, WithoutReducedMotionACrashKnocksTheView) {
  StartQuietFlight("None");
  Manager().OnPlayerDestroyed(false);
  Run("frames 1");
  json e = Dump()["effects"];
  EXPECT_TRUE(e["shaking"]);
  EXPECT_EQ(e["fading"], 0);
}

TEST_F(SettingsTest, AGentlerSpeedSlowsTheFlightAndKeepsItsBestApart) {
  Run("pref-set BEST_SCORE 3\npress OnSettingBtnCLicked\npress OnGentleSpeedBtnClicked\npress OnHideSettingsBtnClicked");
  StartQuietFlight("None");
  json d = Dump();
  EXPECT_EQ(d["session"]["pace"], 0.8);
  EXPECT_TRUE(d["session"]["assisted"]);
  // Pausing stands still; resuming goes back to the gentler pace.
  Run("key p\nframes 1");
  EXPECT_EQ(Dump()["session"]["pace"], 0.0);
  Run("key p\nframes 1");
  EXPECT_EQ(Dump()["session"]["pace"], 0.8);

  Manager().mZone()->sessionScore = 100;
  Manager().OnPlayerDestroyed(false);
  Run("advance 4");
  d = Dump();
  ASSERT_TRUE(d["screens"]["result"]);
  EXPECT_EQ(d["session"]["pace"], 1.0) << "the menus run at the usual pace";
  EXPECT_TRUE(d["objects"]["GameOverAndCompleteZone.assistedObj"]);
  EXPECT_EQ(d["prefs"]["ASSISTED_BEST_SCORE"], 100);
  EXPECT_EQ(d["prefs"]["BEST_SCORE"], 3) << "the usual best is untouched";
  EXPECT_EQ(d["texts"]["GameOverAndCompleteZone.bestScoreText"], "100");

  // 100 would unlock planes 1 and 2 (70 and 90): an assisted best unlocks
  // no plane above the second.
  Run("press OnPlaneBtnClicked\nframes 2");
  d = Dump();
  EXPECT_EQ(d["prefs"]["LOCKED_PLANE_KEY"], "[false,false,true,true,true]");

  // The next flight at the usual pace is not assisted.
  Run("press OnBackBtnClicked\npress OnSettingBtnCLicked\npress OnGentleSpeedBtnClicked\npress OnGentleSpeedBtnClicked");
  EXPECT_EQ(Dump()["prefs"]["GENTLE_SPEED_KEY"], 100);
  Run("press OnHideSettingsBtnClicked");
  StartQuietFlight("None");
  d = Dump();
  EXPECT_FALSE(d["session"]["assisted"]);
  EXPECT_EQ(d["session"]["pace"], 1.0);
}

// The finger's sensitivity scales the angle the plane turns by; the keys'
// rate scales how fast they turn it.
TEST_F(SettingsTest, TheSteeringRatesScaleTheTurn) {
  struct Case {
    const char* presses;
    float finger;  // degrees the plane turns for a 60-degree drag
    float keys;    // degrees a second held key turns
  };
  const Case cases[] = {
      {"", 60.0f, 240.0f},
      {"press OnSteeringDownBtnClicked\npress OnSteeringDownBtnClicked\npress OnSteeringDownBtnClicked\n"
       "press OnSteeringDownBtnClicked\npress OnSteeringDownBtnClicked\npress OnKeyTurnDownBtnClicked\n"
       "press OnKeyTurnDownBtnClicked\npress OnKeyTurnDownBtnClicked\npress OnKeyTurnDownBtnClicked\n"
       "press OnKeyTurnDownBtnClicked",
       30.0f, 120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    Run("press OnSettingBtnCLicked\n" + std::string(c.presses) + "\npress OnHideSettingsBtnClicked");
    StartQuietFlight("None");
    auto at = [](float degrees) {
      const float rad = degrees * engine::Deg2Rad;
      return std::to_string(360.0f + std::cos(rad) * 200.0f) + " " + std::to_string(540.0f - std::sin(rad) * 200.0f);
    };
    float before = Heading();
    Run("pointer down " + at(-30.0f) + "\nframes 1");
    for (int i = 1; i <= 10; ++i) Run("pointer move " + at(-30.0f + 6.0f * i) + "\nframes 1");
    for (int i = 0; i < 120; ++i) {
      ClearRockets();
      Run("frames 1");
    }
    Run("pointer up\nframes 1");
    EXPECT_NEAR(std::remainder(Heading() - before - c.finger, 360.0f), 0.0f, 0.5f);
    before = Heading();
    Run("key left down\nframes 30\nkey left up\nframes 1");
    EXPECT_NEAR(std::remainder(Heading() - before - c.keys * 0.5f, 360.0f), 0.0f, 1.0f);
    Manager().LeaveFlight();
    Run("frames 2");
  }
}

}  // namespace
