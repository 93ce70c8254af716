// Escape (the back key) through the headless driver: on each panel it does
// what that panel's own back or close button does, one panel at a time, and
// where no such button is up (the main menu, the result screen, a panel
// under another's veil) nothing changes. In a flight it pauses (Pause_test).

#include <functional>
#include <string>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "menus/GameOverAndCompleteZone.h"
#include "session/GamePlayManager.h"

namespace {

using nlohmann::json;

class BackKeyTest : public DriverFixture {
 public:
  // The cases' set-up steps drive the game through these.
  using DriverFixture::Dump;
  using DriverFixture::Run;

  void Escape() { Run("key escape\nframes 1"); }
  // Rockets are removed as they come, so only the test ends a session.
  void Fly(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::BIG_ENEMY,
                                    config::GameObjTags::RED_ROCKET_ENEMY})
        for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
      Run("frames 1");
    }
  }
  // A free-play session that has crashed, its result screen up.
  void ToResult() {
    Run("press OnPlayBtnClicked");
    Fly(0.5);
    session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
    for (int i = 0; i < 300 && !Dump()["screens"]["result"]; ++i) Fly(1.0 / 60);
    ASSERT_TRUE(Dump()["screens"]["result"]);
  }
  // The result screen shown straight over whatever is up.
  void CoverWithResult() {
    world.FindComponent<menus::GameOverAndCompleteZone>(true)->gameObject().SetActive(true);
    Run("frames 1");
  }
  static bool Shown(const json& d, const std::string& field) { return d["objects"][field]; }
  // The screens that are up, as one line (keys in order) for comparisons.
  static std::string Screens(const json& d) { return d["screens"].dump(); }
};

constexpr const char* menuOnly =
    R"({"challenge":false,"hangar":false,"mainMenu":true,"pause":false,"result":false,"settings":false})";

struct Panel {
  const char* name;
  std::function<void(BackKeyTest&)> open;
  const char* screensAfter;
  std::function<void(const json&)> check;
};

void PrintTo(const Panel& panel, std::ostream* out) { *out << panel.name; }

class BackKeyPanelTest : public BackKeyTest, public ::testing::WithParamInterface<Panel> {};

TEST_P(BackKeyPanelTest, EscapeClosesTheTopmostPanelAsItsOwnButtonWould) {
  const Panel& panel = GetParam();
  panel.open(*this);
  json before = Dump();
  Escape();
  json d = Dump();
  ASSERT_NE(d["objects"], before["objects"]) << "the key changed nothing";
  EXPECT_EQ(Screens(d), panel.screensAfter);
  if (panel.check) panel.check(d);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BackKeyPanelTest,
    ::testing::Values(
        // A best of 85 unlocks a plane while the hangar is open; going back
        // must light the main menu's badge, as the back button does.
        Panel{"Hangar", [](BackKeyTest& test) { test.Run("pref-set BEST_SCORE 85\npress OnPlaneBtnCLicked\nframes 1"); },
              menuOnly, [](const json& d) { EXPECT_TRUE(BackKeyTest::Shown(d, "MainMenuZone.planeNotificationObj")); }},
        Panel{"UnlockPopup",
              [](BackKeyTest& test) {
                test.Run("pref-set BEST_SCORE 12\npress OnPlaneBtnCLicked\nframes 1\npress OnPlaneItemBtnClicked 2\nframes 1");
                ASSERT_TRUE(BackKeyTest::Shown(test.Dump(), "PlaneZone.planeUnlockInfoObj"));
              },
              R"({"challenge":false,"hangar":true,"mainMenu":true,"pause":false,"result":false,"settings":false})",
              [](const json& d) { EXPECT_FALSE(BackKeyTest::Shown(d, "PlaneZone.planeUnlockInfoObj")); }},
        Panel{"SettingsOverTheMainMenu", [](BackKeyTest& test) { test.Run("press OnSettingBtnCLicked\nframes 1"); },
              menuOnly, nullptr},
        // Backing out of the challenges forgets a mode picked earlier.
        Panel{"Challenges", [](BackKeyTest& test) { test.Run("press OnChallangeBtnClicked\nframes 1\nmode Waves"); },
              menuOnly, [](const json& d) { EXPECT_EQ(d["mode"], "None"); }},
        Panel{"SettingsOverTheResultScreen",
              [](BackKeyTest& test) {
                test.ToResult();
                test.Run("press OnSettingBtnClicked\nframes 1");
              },
              R"({"challenge":false,"hangar":false,"mainMenu":false,"pause":false,"result":true,"settings":false})",
              [](const json& d) { EXPECT_TRUE(BackKeyTest::Shown(d, "GameOverAndCompleteZone.buttonsObj")); }}),
    [](const ::testing::TestParamInfo<Panel>& p) { return std::string(p.param.name); });

TEST_F(BackKeyTest, EachPressGoesBackOnePanelAndNoFurtherThanTheMainMenu) {
  Run("pref-set BEST_SCORE 12\npress OnPlaneBtnCLicked\nframes 1\npress OnPlaneItemBtnClicked 2\nframes 1");
  // Two presses before one frame are still one step back.
  Run("key escape\nkey escape\nframes 1");
  json d = Dump();
  EXPECT_FALSE(Shown(d, "PlaneZone.planeUnlockInfoObj"));
  EXPECT_TRUE(d["screens"]["hangar"]);
  Escape();
  d = Dump();
  EXPECT_EQ(Screens(d), menuOnly);
  Escape();
  Escape();
  EXPECT_EQ(Screens(Dump()), menuOnly) << "the main menu stays; the game does not quit";
}

struct Place {
  const char* name;
  std::function<void(BackKeyTest&)> go;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class BackKeyNoOpTest : public BackKeyTest, public ::testing::WithParamInterface<Place> {};

TEST_P(BackKeyNoOpTest, WhereNoBackOrCloseButtonCanBeReachedNothingChanges) {
  GetParam().go(*this);
  json before = Dump();
  Escape();
  json after = Dump();
  EXPECT_EQ(Screens(after), Screens(before));
  EXPECT_EQ(after["objects"], before["objects"]);
  EXPECT_EQ(after["mode"], before["mode"]);
  EXPECT_EQ(after["player"]["active"], before["player"]["active"]);
}

INSTANTIATE_TEST_SUITE_P(
    Places, BackKeyNoOpTest,
    ::testing::Values(Place{"MainMenu", [](BackKeyTest&) {}},
                      Place{"ResultScreen", [](BackKeyTest& test) { test.ToResult(); }},
                      // The challenges' back button under the result screen's
                      // veil is out of a finger's reach, so the key leaves it
                      // alone too.
                      Place{"BackButtonUnderALaterPanel",
                            [](BackKeyTest& test) {
                              test.Run("press OnChallangeBtnClicked\nframes 1");
                              test.CoverWithResult();
                            }}),
    [](const ::testing::TestParamInfo<Place>& p) { return std::string(p.param.name); });

TEST_F(BackKeyTest, TheDriverRefusesKeysTheGameDoesNotKnow) {
  for (const char* line : {"key f13", "key left sideways", "key", "pad z", "pad stick 1"}) {
    err.str("");
    EXPECT_FALSE(driver->Execute(line, 7)) << line;
    EXPECT_NE(err.str().find("script line 7: "), std::string::npos) << err.str();
  }
}

}  // namespace
