// A plane that turns several times as hard as the first must follow the
// finger alike at any frame rate: the same part of the turn done in the
// same time at 30, 60 and 144 frames a second.

#include <cmath>
#include <string>

#include "app/DriverFixture.h"
#include "engine/MathUtil.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

class PlaneTurnRateTest : public DriverFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    options.fps = GetParam();
    DriverFixture::SetUp();
  }
  float Heading() {
    glm::vec3 r = session::GamePlayManager::Instance()->mZone()->player->transform().right();
    return std::atan2(r.y, r.x) * engine::Rad2Deg;
  }
  // A finger 200 pixels from the plane at `degrees`, in the driver's
  // pixels (y down); the design's view holds the plane 100 pixels above
  // the middle of the screen.
  static std::string At(float degrees) {
    const float rad = degrees * engine::Deg2Rad;
    return std::to_string(360.0f + std::cos(rad) * 200.0f) + " " + std::to_string(540.0f - std::sin(rad) * 200.0f);
  }
};

TEST_P(PlaneTurnRateTest, AHardTurningPlaneFollowsTheFingerAlikeAtAnyFrameRate) {
  config::GameData::Instance().planeHandling.turn = {3.0f};
  StartQuietFlight("None");
  const float start = Heading();
  Run("pointer down " + At(start) + "\nframes 1");
  // The finger swings a quarter turn at once; a sixth of a second later
  // the plane has closed the share of it that 60 frames a second give.
  Run("pointer move " + At(start + 90.0f) + "\nframes " + std::to_string(GetParam() / 6));
  const float perFrame = config::GameData::Instance().playerRotationSpeed * 3.0f / 60.0f;
  const float expected = 90.0f * (1.0f - std::pow(1.0f - perFrame, 10.0f));
  EXPECT_NEAR(std::remainder(Heading() - start, 360.0f), expected, 0.5f);
  Run("pointer up");
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PlaneTurnRateTest, ::testing::Values(30, 60, 144),
                         [](const auto& rate) { return std::to_string(rate.param) + "fps"; });

}  // namespace
