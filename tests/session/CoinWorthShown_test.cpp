// A coin worth more than one says so as it flies to the counter, and a coin
// worth one flies plain, in the real game scene.

#include "app/DriverFixture.h"
#include "config/PrefsKey.h"
#include "session/FeedbackEffects.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

struct ShownCase {
  const char* name;
  int score;  // the flight's score when the coin is taken
  const char* label;
  int banked;
};

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class CoinWorthShownTest : public DriverFixture, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(CoinWorthShownTest, TheFlyingCoinCarriesWhatItPaid) {
  const ShownCase& c = GetParam();
  config::GameData& data = config::GameData::Instance();
  data.coinDrops = {};
  data.coinDrops.scorePerValue = 10;
  data.coinDrops.maxValue = 3;
  StartQuietFlight("None");
  session::GamePlayZone& zone = *session::GamePlayManager::Instance()->mZone();
  zone.sessionScore = c.score;
  const int before = config::PrefsKey::GetCoins();

  world.Instantiate(zone.coinTemplate, zone.player->transform().position());
  Run("frames 3");
  auto* effects = session::FeedbackEffects::Find(world);
  ASSERT_NE(effects, nullptr);
  ASSERT_EQ(effects->Showing("coin"), 1);
  EXPECT_EQ(effects->LastCoinWorth(), c.label);
  EXPECT_EQ(config::PrefsKey::GetCoins() - before, c.banked) << "what it says is what was banked";
}

INSTANTIATE_TEST_SUITE_P(Shown, CoinWorthShownTest,
                         ::testing::Values(ShownCase{"WorthOnePlain", 9, "", 1},
                                           ShownCase{"WorthTwo", 10, "+2", 2},
                                           ShownCase{"CappedAtThree", 55, "+3", 3}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
