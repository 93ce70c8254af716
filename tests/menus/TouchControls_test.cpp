// What a finger has where a desktop has keys: on a touch device a flight
// shows a pause button, and the texts that name keys name what a finger
// does instead; a desktop keeps its keys and shows no such button.

#include <memory>
#include <regex>
#include <string>

#include "app/DriverFixture.h"
#include "engine/Text.h"
#include "menus/TouchControls.h"

namespace {

class TouchControlsTest : public DriverFixture {
 protected:
  void UseTouch(bool touch) {
    auto device = std::make_unique<engine::QuietDevice>();
    device->touchDevice = touch;
    engine::Device::Install(std::move(device));
  }
  bool Press(const std::string& handler) { return driver->Execute("press " + handler, 1); }
  // Every text that has a finger's words, as it reads now (inactive ones too).
  std::vector<std::string> WordTexts() {
    std::vector<std::string> texts;
    for (auto* words : world.FindComponents<menus::TouchWords>(true))
      if (auto* text = words->text.get()) texts.push_back(text->text);
    return texts;
  }
};

TEST_F(TouchControlsTest, ATouchDevicePausesWithTheButtonWhichShowsOnlyInFlight) {
  UseTouch(true);
  Run("frames 1");
  EXPECT_FALSE(Press("OnPauseBtnClicked")) << "no pause button on the main menu";
  Run("press OnPlayBtnClicked\nadvance 1");
  ASSERT_TRUE(Dump()["isRotate"]);
  ASSERT_TRUE(Press("OnPauseBtnClicked"));
  Run("frames 1");
  const double time = Dump()["time"];
  Run("advance 1");
  EXPECT_TRUE(Dump()["screens"]["pause"]);
  EXPECT_EQ(Dump()["time"], time) << "game time stands still";
  EXPECT_FALSE(Press("OnPauseBtnClicked")) << "hidden while the pause panel is up";
  Run("press OnResumeBtnClicked\nframes 2");
  EXPECT_FALSE(Dump()["screens"]["pause"]);
  EXPECT_TRUE(Press("OnPauseBtnClicked")) << "back once the flight goes on";
}

TEST_F(TouchControlsTest, ADesktopHasNoPauseButton) {
  Run("press OnPlayBtnClicked\nadvance 1");
  ASSERT_TRUE(Dump()["isRotate"]);
  EXPECT_FALSE(Press("OnPauseBtnClicked"));
}

TEST_F(TouchControlsTest, TextsNameKeysOnADesktopAndOnlyAFingerOnATouchDevice) {
  const std::regex keys(R"(\bEsc\b|\bLeft\b|\bRight\b|A/D|\bP\b|\bStart\b|stick)");
  Run("frames 1");
  std::vector<std::string> desktop = WordTexts();
  ASSERT_GE(desktop.size(), 2u) << "the main menu's and the pause panel's";
  for (const auto& text : desktop) EXPECT_TRUE(std::regex_search(text, keys)) << text;

  UseTouch(true);
  Run("press OnPlayBtnClicked\nadvance 0.5\nkey escape\nframes 2");
  ASSERT_TRUE(Dump()["screens"]["pause"]);
  Run("press OnHomeBtnClicked\nframes 2");
  std::vector<std::string> touch = WordTexts();
  ASSERT_EQ(touch.size(), desktop.size());
  for (const auto& text : touch) EXPECT_FALSE(std::regex_search(text, keys)) << text;
}

}  // namespace
