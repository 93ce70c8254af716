// The desktop's device services: sharing goes to the clipboard with a note
// on screen, a vibration with no controller shakes the overlay, and the
// screen saver is held off on request.

#include <gtest/gtest.h>

#include <SDL.h>

#include "WorldFixture.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/sdl/SdlDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace {

class SdlDeviceTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The clipboard and screen saver calls in these tests belong to SDL's video subsystem, so it
    // is started here, on the dummy driver and with no window.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    engine::GameObject& root = world.CreateObject("Canvas");
    root.AddComponent<engine::ui::UiRect>().Stretch();
    canvas = &root.AddComponent<engine::ui::Canvas>();
    device = std::make_unique<engine::SdlDevice>(world);
  }
  void TearDown() override {
    // The device goes first, while the video subsystem it may use is still running.
    device.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Runs whole frames of a sixtieth of a second and drops any fraction: 0.5 seconds is 30 frames.
  void Advance(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world.Frame(1.0f / 60);
  }
  // Looks the note up afresh each time and gives null once its object is gone, so a pointer from
  // before Advance should not be kept.
  engine::Text* Message() {
    engine::GameObject* shown = world.Find("MessageText");
    return shown ? shown->GetComponent<engine::Text>() : nullptr;
  }

  engine::ui::Canvas* canvas = nullptr;
  std::unique_ptr<engine::SdlDevice> device;
};

TEST_F(SdlDeviceTest, SharingPutsTheTextOnTheClipboardAndSaysSo) {
  // Only the second argument is expected on the clipboard, unaltered; the first does not appear
  // there.
  device->Share("Sky Dart ", "Sky Dart Game Linkhttps://example.test/?id=x");
  // SDL hands back a copy that the caller must release with SDL_free.
  char* clipboard = SDL_GetClipboardText();
  EXPECT_STREQ(clipboard, "Sky Dart Game Linkhttps://example.test/?id=x");
  SDL_free(clipboard);
  ASSERT_NE(Message(), nullptr);
  EXPECT_EQ(Message()->text, "Link copied to clipboard");
  Advance(2.1f);
  EXPECT_EQ(Message(), nullptr) << "the note goes away by itself";
}

TEST_F(SdlDeviceTest, WithoutAControllerAVibrationShakesTheOverlayBriefly) {
  // A frame before the vibration shows that the overlay rests at zero, so the offset measured
  // after it comes from Vibrate.
  world.Frame(1.0f / 60);
  EXPECT_EQ(canvas->ShakeOffset(), glm::vec2(0.0f));
  device->Vibrate();
  world.Frame(1.0f / 60);
  EXPECT_GT(glm::length(canvas->ShakeOffset()), 0.0f);
  Advance(0.5f);
  EXPECT_EQ(canvas->ShakeOffset(), glm::vec2(0.0f));
  // Having no controller is an ordinary case here and must not be logged as an error.
  for (const auto& line : engine::Log::TakeLines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(SdlDeviceTest, TheScreenStaysAwakeWhileAskedAndTheIdentifierIsOurs) {
  device->KeepScreenAwake(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  device->KeepScreenAwake(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  EXPECT_EQ(device->ApplicationIdentifier(), "io.skydart.game");
}

}  // namespace
