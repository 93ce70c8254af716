// The menus and the plane by keyboard and pad, through the headless driver:
// Enter, Space and pad A press the screen's main button, R replays, Tab and
// the d-pad walk a drawn focus through every button, and the keys, the
// d-pad and the stick steer.

#include <cmath>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/Button.h"
#include "engine/ui/UiRect.h"
#include "session/GamePlayManager.h"

namespace {

using nlohmann::json;

// Helpers for tests that send newline-separated commands through Run and read the outcome back
// from the JSON that Dump returns.
class MenuKeysTest : public DriverFixture {
 public:
  // In flight with the rockets cleared away as they come, so the plane
  // lives as long as the test needs.
  void FlySafely(double seconds) {
    // Flies one frame at a time at 60 a second, so rockets are cleared before each frame. The cast
    // drops a fraction: 0.5 s is 30 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY})
        for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
      Run("frames 1");
    }
  }
  double Heading() { return Dump()["player"]["heading"]; }
  // The signed shortest turn, between -180 and 180, so 350 to 10 gives 20 and not -340. A turn
  // beyond half a circle would read as one the other way.
  static double Turned(double from, double to) { return std::remainder(to - from, 360.0); }
};

TEST_F(MenuKeysTest, EachConfirmKeyPlaysFromTheMainMenu) {
  for (const char* key : {"key enter", "key space", "pad a"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Dump()["screens"]["mainMenu"]);
    Run(std::string(key) + "\nadvance 0.5");
    EXPECT_TRUE(Dump()["isRotate"]);
    EXPECT_FALSE(Dump()["screens"]["mainMenu"]);
    // Leaves the flight for the main menu, which the next key's pass asserts before it starts.
    Run("key escape\nframes 1\npress OnHomeBtnClicked\nframes 2");
  }
}

TEST_F(MenuKeysTest, OnTheResultScreenRAndEnterReplay) {
  for (const char* key : {"key r", "key enter"}) {
    SCOPED_TRACE(key);
    Run("key enter\nadvance 0.5");
    session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 3.2");
    ASSERT_TRUE(Dump()["screens"]["result"]);
    Run(std::string(key) + "\nadvance 0.5");
    EXPECT_FALSE(Dump()["screens"]["result"]);
    EXPECT_TRUE(Dump()["isRotate"]);
    // The replayed session is ended too, so that Home can be pressed from its result screen and
    // the next pass's Enter starts from the main menu.
    session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 3.2\npress OnHomeBtnClicked\nframes 2");
  }
}

TEST_F(MenuKeysTest, TabWalksEveryButtonInOrderAndEnterPressesTheFocusedOne) {
  std::vector<std::string> seen;
  // Seven buttons take eight presses: the last one shows the wrap back to the first.
  for (int i = 0; i < 8; ++i) {
    Run("key tab\nframes 1");
    json focus = Dump()["focus"];
    // The focus is null when no ring shows, and converting null to a string below would throw.
    ASSERT_TRUE(focus.is_string());
    seen.push_back(focus);
  }
  const std::vector<std::string> mainMenu = {"SettingsButton", "QuitButton",      "FlightsButton", "DailyButton",
                                             "PlayButton",     "ChallengeButton", "HangarButton",  "SettingsButton"};
  EXPECT_EQ(seen, mainMenu) << "as the screen shows them: the top row left to right, then down; wrapping";
  // The ring stands on the first button, SettingsButton, so one step back also proves the wrap in
  // reverse.
  Run("key tab shift\nframes 1");
  EXPECT_EQ(Dump()["focus"], "HangarButton") << "Shift+Tab goes back";
  Run("pad up\nframes 1");
  EXPECT_EQ(Dump()["focus"], "ChallengeButton") << "the d-pad walks the same way";
  Run("key down\nframes 1\nkey up\nframes 1");
  EXPECT_EQ(Dump()["focus"], "ChallengeButton");
  // Down moves from ChallengeButton to HangarButton, so Enter must open the hangar.
  Run("key down\nframes 1\nkey enter\nframes 1");
  json d = Dump();
  EXPECT_TRUE(d["screens"]["hangar"]) << "Enter pressed the focused button, not Play";
  EXPECT_FALSE(d["isRotate"]);
  Run("pointer down 10 10\nframes 1\npointer up\nframes 1");
  EXPECT_TRUE(Dump()["focus"].is_null()) << "the pointer takes the focus away";
}

// A click on a button moves a showing ring there; with no ring showing, a
// click shows none.
TEST_F(MenuKeysTest, AClickMovesTheFocusRingToWhatWasClicked) {
  Run("key enter\nadvance 0.5");
  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Run("advance 3.2");
  ASSERT_TRUE(Dump()["screens"]["result"]);
  auto centre = [this](const char* name) {
    for (auto* button : world.FindComponents<engine::Button>())
      if (button->gameObject().name == name) {
        glm::vec2 c = button->gameObject().GetComponent<engine::ui::UiRect>()->ScreenRect().center();
        // Screen rects measure y upward and the pointer command measures it downward on a
        // 1280-high screen: a centre at y 1000 is sent as 280.
        return std::to_string(c.x) + " " + std::to_string(1280.0f - c.y);
      }
    ADD_FAILURE() << "no " << name;
    return std::string("0 0");
  };
  Run("pointer down " + centre("ShareButton") + "\nframes 1\npointer up\nframes 1");
  EXPECT_TRUE(Dump()["focus"].is_null()) << "no ring was showing";
  Run("key tab\nframes 1");
  ASSERT_TRUE(Dump()["focus"].is_string());
  // The button is held here, so the check below sees the ring move on the press, before any
  // release.
  Run("pointer down " + centre("ShareButton") + "\nframes 1");
  EXPECT_EQ(Dump()["focus"], "ShareButton") << "the ring follows the press";
  Run("pointer up\nframes 1");
  EXPECT_EQ(Dump()["focus"], "ShareButton");
  EXPECT_TRUE(Dump()["screens"]["result"]);
}

TEST_F(MenuKeysTest, EnterPressesOkOnTheUnlockPopupAndPadBGoesBack) {
  // A best of 12 is below 80, the lowest unlock score, so the chosen plane is still locked and its
  // popup opens.
  Run("pref-set BEST_SCORE 12\npress OnPlaneBtnCLicked\nframes 1\npress OnPlaneItemBtnClicked 2\nframes 1");
  ASSERT_TRUE(Dump()["objects"]["PlaneZone.planeUnlockInfoObj"]);
  Run("key enter\nframes 1");
  EXPECT_FALSE(Dump()["objects"]["PlaneZone.planeUnlockInfoObj"]);
  EXPECT_TRUE(Dump()["screens"]["hangar"]);
  Run("pad b\nframes 1");
  EXPECT_FALSE(Dump()["screens"]["hangar"]);
}

struct Steer {
  const char* name;
  const char* hold;
  const char* release;
  int sign;  // +1 anticlockwise, -1 clockwise, 0 straight on
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Steer's namespace;
// failures then print the name instead of raw bytes.
void PrintTo(const Steer& steer, std::ostream* out) { *out << steer.name; }

class SteerTest : public MenuKeysTest, public ::testing::WithParamInterface<Steer> {};

TEST_P(SteerTest, KeysAndTheDpadTurnAtABriskRate) {
  Run("key enter");
  FlySafely(1.0);
  double before = Heading();
  Run(GetParam().hold);
  FlySafely(0.5);
  // Read before the release command, so the measured turn covers just the half second of holding.
  double turned = Turned(before, Heading());
  Run(GetParam().release);
  // Straight on needs its own check: multiplying by a sign of 0 would give 0 whatever the drift.
  if (GetParam().sign == 0) {
    EXPECT_NEAR(turned, 0.0, 1e-3);
  } else {
    // Half a second at 240 degrees a second is 120; the sign turns a clockwise -120 into 120. The
    // tolerance of 8 is two frames' turn at 4 degrees each.
    EXPECT_NEAR(turned * GetParam().sign, 120.0, 8.0) << "240 degrees a second";
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, SteerTest,
                         ::testing::Values(Steer{"Left", "key left down", "key left up", 1},
                                           Steer{"D", "key d down", "key d up", -1},
                                           Steer{"DpadRight", "pad right down", "pad right up", -1},
                                           Steer{"BothCancel", "key a down\nkey right down",
                                                 "key a up\nkey right up", 0}),
                         [](const ::testing::TestParamInfo<Steer>& p) { return std::string(p.param.name); });

TEST_F(MenuKeysTest, TheStickTurnsThePlaneTowardWhereItPoints) {
  Run("key enter");
  FlySafely(1.0);
  for (double target : {180.0, -90.0}) {
    double rad = target * 3.14159265358979 / 180.0;
    // The stick takes a unit vector: 180 degrees is sent as about -1 0, and -90 as about 0 -1.
    Run("pad stick " + std::to_string(std::cos(rad)) + " " + std::to_string(std::sin(rad)));
    FlySafely(2.0);
    EXPECT_NEAR(Turned(target, Heading()), 0.0, 3.0) << target;
  }
  // This small push points to 45 degrees while the plane heads near -90, so any steering from it
  // would show as a turn.
  Run("pad stick 0.1 0.1");
  double resting = Heading();
  FlySafely(0.5);
  EXPECT_NEAR(Turned(resting, Heading()), 0.0, 1e-3) << "inside the dead zone the stick steers nothing";
}

}  // namespace
