// The first flights' steering hint: shown until the player has turned the
// plane through a full circle in one flight, then remembered.

#include <cmath>
#include <memory>
#include <string>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/Device.h"
#include "engine/MathUtil.h"
#include "session/GamePlayManager.h"
#include "session/SteeringHint.h"

namespace {

using nlohmann::json;

class SteeringHintTest : public DriverFixture {
 protected:
  // Nothing chases the plane: only the test ends a flight.
  void Frame() {
    for (std::string_view tag : {config::GameObjTags::ROCKET_ENEMY, config::GameObjTags::RED_ROCKET_ENEMY,
                                  config::GameObjTags::BIG_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.Destroy(*o);
    Run("frames 1");
  }
  void Fly(double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) Frame();
  }
  void StartFlight() {
    Run("press OnPlayBtnClicked");
    Fly(0.5);
  }
  // A finger 200 pixels from the plane (which the camera holds at 360, 540
  // in the driver's y-down pixels), swept from `from` to `to` degrees
  // counter-clockwise at 180 degrees a second, then lifted; then time for
  // the plane to catch up.
  void Sweep(float from, float to) {
    auto at = [](float degrees) {
      float rad = degrees * engine::Deg2Rad;
      return std::to_string(360.0f + std::cos(rad) * 200.0f) + " " + std::to_string(540.0f - std::sin(rad) * 200.0f);
    };
    Run("pointer down " + at(from));
    Frame();
    const int steps = static_cast<int>(std::abs(to - from) / 3.0f);
    for (int i = 1; i <= steps; ++i) {
      Run("pointer move " + at(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    Run("pointer up");
    Fly(1.0);
  }
  bool HintShown() { return Dump()["objects"]["SteeringHint.hintObj"]; }
  json Learnt() { return Dump()["prefs"]["STEERING_LEARNT_KEY"]; }
};

TEST_F(SteeringHintTest, AFirstFlightShowsTheHintUntilAFullTurnThenNeverAgain) {
  EXPECT_FALSE(HintShown()) << "not on the main menu";
  StartFlight();
  json d = Dump();
  EXPECT_TRUE(d["objects"]["SteeringHint.hintObj"]);
  EXPECT_EQ(d["texts"]["SteeringHint.hintText"], "Drag around your plane to turn");
  EXPECT_TRUE(d["objects"]["SteeringHint.keysObj"]) << "a desktop also names its keys";
  EXPECT_EQ(d["texts"]["SteeringHint.keysText"], "or hold Left/Right, A/D, or a pad's stick");

  Sweep(0.0f, 540.0f);
  EXPECT_EQ(Learnt(), 1);
  EXPECT_FALSE(HintShown()) << "gone within its fade";

  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Fly(4.0);
  Run("press OnReplayBtnClicked");
  Fly(0.5);
  EXPECT_FALSE(HintShown()) << "a later flight has no hint";
}

// Only a whole circle of heading in one flight teaches the controls: a
// sweep back and forth, or a turn that a crash cut short, leaves the hint
// for the next flight; either way round counts.
TEST_F(SteeringHintTest, OnlyAFullTurnInOneFlightCounts) {
  StartFlight();
  Sweep(0.0f, 250.0f);
  Sweep(250.0f, 0.0f);
  Sweep(0.0f, 250.0f);
  EXPECT_TRUE(HintShown()) << "back and forth is not a full turn";
  EXPECT_TRUE(Learnt().is_null());
  auto* hint = world.FindComponent<session::SteeringHint>();
  ASSERT_NE(hint, nullptr);
  EXPECT_GT(hint->turned(), 180.0f);

  session::GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Fly(1.0);
  EXPECT_FALSE(HintShown()) << "not over the end of a flight";
  Fly(3.0);
  Run("press OnReplayBtnClicked");
  Fly(0.5);
  EXPECT_TRUE(HintShown());
  EXPECT_NEAR(hint->turned(), 0.0f, 1.0f) << "counted afresh";

  Sweep(0.0f, -400.0f);
  EXPECT_EQ(Learnt(), 1) << "clockwise counts too";
}

TEST_F(SteeringHintTest, AnUnreadableStoredValueShowsTheHintAgain) {
  Run("pref-set STEERING_LEARNT_KEY \"yes\"");
  StartFlight();
  EXPECT_TRUE(HintShown());
}

}  // namespace

namespace {

// A phone: played by touch, no keys to name, and no way to quit.
class PhoneDevice final : public engine::Device {
 public:
  void Vibrate() override {}
  void KeepScreenAwake(bool) override {}
  std::string ApplicationIdentifier() const override { return "phone"; }
  void Share(const std::string&, const std::string&) override {}
  bool TouchDevice() const override { return true; }
};

TEST_F(SteeringHintTest, APhoneShowsOnlyTheFingersWords) {
  engine::Device::Install(std::make_unique<PhoneDevice>());
  StartFlight();
  json d = Dump();
  EXPECT_TRUE(d["objects"]["SteeringHint.hintObj"]);
  EXPECT_FALSE(d["objects"]["SteeringHint.keysObj"]);
  engine::Device::Install(std::make_unique<engine::QuietDevice>());
}

}  // namespace
