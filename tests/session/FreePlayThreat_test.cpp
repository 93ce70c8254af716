// Free play may grow a threat of its own; the challenges keep the rising
// threat as it is.

#include <string>

#include "app/DriverFixture.h"
#include "config/GameConstants.h"
#include "config/GameData.h"

namespace {

struct ThreatCase {
  const char* mode;
  float gain;  // rockets' speed after one step, against the plane's rocket speed
};

class FreePlayThreatTest : public DriverFixture, public ::testing::WithParamInterface<ThreatCase> {};

TEST_P(FreePlayThreatTest, FreePlayGrowsItsOwnThreatAndTheChallengesKeepTheRisingOne) {
  auto& data = config::GameData::Instance();
  // The two threats differ only in their fourth value, 0.05 against 0.2, so the speed reached
  // tells which one the mode used. Both are set before the flight starts.
  data.risingThreat = {2.0f, 1, 4, 0.05f, 1.0f};
  data.freePlayThreat = {2.0f, 1, 4, 0.2f, 1.0f};
  StartQuietFlight(GetParam().mode);
  const float base = config::GameConstants::GetRocketEnemySpeed();
  // With a step of 2 s, 2.2 s passes the first step but not the second at 4 s. Free play then
  // expects base * 1.2, Waves and Counter base * 1.05.
  Run("advance 2.2");
  EXPECT_NEAR(data.rocketEnemyMoveSpeed, base * (1.0f + GetParam().gain), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Modes, FreePlayThreatTest,
                         ::testing::Values(ThreatCase{"None", 0.2f}, ThreatCase{"Waves", 0.05f},
                                           ThreatCase{"Counter", 0.05f}),
                         [](const auto& p) { return std::string(p.param.mode); });

TEST(FreePlayThreatData, ReadAsTheRisingThreatIsAndAbsentMeansNone) {
  config::GameData data;
  data.FromJson(nlohmann::json::parse(R"({"freePlayThreat": {"stepSeconds": 20, "maxExtraRockets": 12}})"));
  EXPECT_FLOAT_EQ(data.freePlayThreat.stepSeconds, 20.0f);
  EXPECT_EQ(data.freePlayThreat.maxExtraRockets, 12);
  // The same object is read again, so the 20 s from the first read must go back to 0 rather than
  // linger.
  data.FromJson(nlohmann::json::object());
  EXPECT_FLOAT_EQ(data.freePlayThreat.stepSeconds, 0.0f) << "absent: free play has the rising threat";
  // A fraction in a whole-number field must throw, not be cut to 1.
  EXPECT_THROW(data.FromJson(nlohmann::json::parse(R"({"freePlayThreat": {"maxExtraRockets": 1.5}})")),
               std::runtime_error);
}

}  // namespace
