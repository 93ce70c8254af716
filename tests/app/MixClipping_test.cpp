// A busy stretch of play heard through SDL's disk driver, in real time: the
// menus' taps, a flight thick with rocket pairs blowing up, coins, the
// crash, the end-of-flight blasts and the result, then a purchase and a
// refusal in the hangar, all over the music. What was mixed must never
// reach full scale.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "engine/audio/Audio.h"
#include "engine/audio/MixerAudio.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;
using engine::audio::Audio;
using engine::audio::MixerAudio;
using session::GamePlayManager;

class MixClippingTest : public DriverFixture {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Audio::Get().SetFocused(true);
    Audio::Install(std::make_unique<MixerAudio>(MixerAudio::Opening::AtOnce));
    DriverFixture::SetUp();
    next = std::chrono::steady_clock::now();
  }
  void TearDown() override {
    DriverFixture::TearDown();
    Audio::Shutdown();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(file);
  }

  // Frames at the pace a player sees them, so the device mixes what a
  // player would hear.
  void Play(double seconds, const std::function<void(int)>& eachFrame = {}) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
      if (eachFrame) eachFrame(frame);
      Run("frames 1");
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }
  void RocketPairNearThePlane(float side) {
    auto& zone = *GamePlayManager::Instance()->mZone();
    glm::vec3 at = zone.player->transform().position() + glm::vec3(4.0f * side, 5.0f, 0.0f);
    for (float dx : {0.0f, 0.2f}) {
      engine::GameObject& rocket =
          world.Instantiate(zone.rocketEnemyTemplate, at + glm::vec3(dx, 0.0f, 0.0f), engine::RotationZ(dx ? -90.0f : 90.0f));
      rocket.tag = GameObjTags::ROCKET_ENEMY;
      rocket.GetComponent<session::RocketEnemyController>()->StartMovement(zone.player->transform(),
                                                                          GamePlayManager::Instance(), false, false, false);
    }
  }

  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("skydart-busy-mix-" + std::to_string(getpid()) + ".raw");
  std::chrono::steady_clock::time_point next;
};

TEST_F(MixClippingTest, ABusySessionOverTheMusicNeverClips) {
  ASSERT_TRUE(Audio::Get().audible()) << "the disk driver should always open";
  ASSERT_TRUE(Audio::Get().musicOn());
  Run("press OnPlaneBtnCLicked");
  Play(0.5);
  Run("press OnBackBtnClicked\nautopilot on\npress OnPlayBtnClicked");
  // Kills in bursts, left and right: several pairs in the same moment.
  Play(8.0, [&](int frame) {
    if (frame % 20 == 0) RocketPairNearThePlane(frame % 40 ? 1.0f : -1.0f);
    if (frame % 90 == 0) RocketPairNearThePlane(0.0f);
  });
  GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Play(4.0);  // the crash, the blasts two seconds on, the result at three
  Run("pref-set COIN_KEY 40\npress OnPlaneBtnClicked");
  Play(0.3);
  Run("press OnBGItenBtnClicked 1");  // 12 coins: bought
  Play(0.7);
  Run("press OnBGItenBtnClicked 2");  // 30 coins: 28 left, refused
  Play(0.7);
  // The session was what it claims: every kind of moment sounded.
  auto played = Dump()["audio"]["played"];
  for (const char* name : {"tap", "play", "explode", "coindrop", "crash", "buy", "denied"})
    EXPECT_NE(std::find(played.begin(), played.end(), name), played.end()) << name << " in " << played.dump();
  Audio::Shutdown();

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> mixed(bytes.size() / sizeof(float));
  std::memcpy(mixed.data(), bytes.data(), mixed.size() * sizeof(float));
  ASSERT_GT(mixed.size(), 44100u * 2 * 10) << "ten seconds of sound or more";
  float peak = 0.0f;
  int clipped = 0;
  for (float s : mixed) {
    peak = std::max(peak, std::abs(s));
    if (std::abs(s) >= 1.0f) ++clipped;
  }
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(peak, 0.5f) << "a busy flight is loud";
}

}  // namespace
