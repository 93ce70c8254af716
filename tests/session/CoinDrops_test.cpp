// How kills pay and how planes handle, as the game data tunes them: a coin
// worth more the more the flight has scored, a coin that drifts off or fades
// when nobody takes it, and a plane of its own turn.

#include <cmath>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "config/PrefsKey.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

using config::GameObjTags;

// Drops coins beside a plane in a quiet flight, advances the clock, and checks what each coin
// paid, how far it moved or when it went. Coin and plane tuning is written straight into the
// shared game data, and each test resets the coin fields it depends on before the flight starts.
// Coins are held through a reference that turns false once the coin is destroyed, which is how the
// tests tell a coin that is gone from one still in the world.
class CoinDropsTest : public DriverFixture {
 protected:
  session::GamePlayZone& Zone() { return *session::GamePlayManager::Instance()->mZone(); }
  const engine::Transform& Plane() { return Zone().player->transform(); }
  // Placed off the plane's side rather than ahead, so that flying on doesn't carry the plane over
  // it.
  engine::Ref<engine::GameObject> DropBeside(float distance) {
    const glm::vec3 at = Plane().position() + Plane().right() * distance;
    return engine::Ref<engine::GameObject>(world.Instantiate(Zone().coinTemplate, at));
  }
};

struct WorthCase {
  const char* name;
  const char* mode;
  int scorePerValue;  // 0: the field left out
  int maxValue;
  int score;  // the flight's score when the coin is taken
  // One plus a coin for each full scorePerValue in the score, up to maxValue: a score of 7 at 5
  // gives 1 + 1 = 2, and 40 gives 9, cut to 3.
  int worth;
};

void PrintTo(const WorthCase& c, std::ostream* out) { *out << c.name; }

class CoinWorthTest : public CoinDropsTest, public ::testing::WithParamInterface<WorthCase> {};

TEST_P(CoinWorthTest, ACoinTakenIsWorthMoreTheMoreTheFlightHasScored) {
  const WorthCase& c = GetParam();
  config::GameData& data = config::GameData::Instance();
  // The coin lands at 0.5, inside the reach of 2, so it is drawn in and taken within the second.
  data.coinAttraction = {2.0f, 3.0f, 8.0f};
  data.coinDrops = {};
  data.coinDrops.scorePerValue = c.scorePerValue;
  data.coinDrops.maxValue = c.maxValue;
  StartQuietFlight(c.mode);
  Zone().sessionScore = c.score;
  // Saved coins may not start at zero, so only the difference counts.
  const int before = config::PrefsKey::GetCoins();

  const auto coin = DropBeside(0.5f);
  Run("advance 1");
  EXPECT_FALSE(coin) << "taken";
  EXPECT_EQ(Dump()["session"]["sessionCoinCounter"], c.worth);
  EXPECT_EQ(config::PrefsKey::GetCoins() - before, c.worth) << "and saved at that worth";
}

// The Waves case has score enough for the full 4, yet pays 1, as the extra worth belongs to free
// play.
INSTANTIATE_TEST_SUITE_P(
    Worth, CoinWorthTest,
    ::testing::Values(WorthCase{"AsDesigned", "None", 0, 1, 30, 1}, WorthCase{"NothingScoredYet", "None", 5, 4, 0, 1},
                      WorthCase{"JustBelowAStep", "None", 5, 4, 4, 1}, WorthCase{"OneStep", "None", 5, 4, 7, 2},
                      WorthCase{"CappedAtMaxValue", "None", 5, 3, 40, 3},
                      WorthCase{"NotInAChallenge", "Waves", 5, 4, 30, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CoinDropsTest, ACoinNobodyTakesFadesAfterItsLife) {
  config::GameData& data = config::GameData::Instance();
  // Without a pull, a coin 2.5 units away can only leave by its own fading.
  data.coinAttraction = {};
  data.coinDrops = {};
  data.coinDrops.lifeSeconds = 1.0f;
  StartQuietFlight("None");
  // Dropped by a kill beside the plane, as the game drops them.
  engine::GameObject& blast = world.CreateObject("Blast");
  blast.transform().SetPosition(Plane().position() + Plane().right() * 2.5f);
  // Reporting a kill makes the manager drop the coin itself; the blast object only supplies the
  // place.
  session::GamePlayManager::Instance()->OnRocketEnemyDestroyed(blast.transform(), true, false);
  ClearRockets();
  const auto coins = world.FindGameObjectsWithTag(GameObjTags::COIN_TAG);
  ASSERT_EQ(coins.size(), 1u);
  const engine::Ref<engine::GameObject> coin(*coins.front());
  // The checks fall at 0.8, 1.1 and 1.7 seconds against a life of one: whole, fading, gone.
  Run("advance 0.8");
  ASSERT_TRUE(coin);
  // The tag marks a coin that can be taken, so it has to go as the fade begins, before the object
  // does.
  EXPECT_EQ(coin->tag, GameObjTags::COIN_TAG) << "still there to be taken";
  Run("advance 0.3");
  ASSERT_TRUE(coin) << "it fades rather than vanishing";
  EXPECT_NE(coin->tag, GameObjTags::COIN_TAG) << "and can no longer be taken";
  Run("advance 0.6");
  EXPECT_FALSE(coin);
  EXPECT_EQ(Dump()["session"]["sessionCoinCounter"], 0);
}

class CoinDriftTest : public CoinDropsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CoinDriftTest, ADroppedCoinDriftsAtItsSpeedAwayFromThePlaneWhenAskedTo) {
  const bool fromPlane = GetParam();
  config::GameData& data = config::GameData::Instance();
  data.coinAttraction = {};
  data.coinDrops = {};
  data.coinDrops.driftSpeed = 1.0f;
  data.coinDrops.driftFromPlane = fromPlane;
  StartQuietFlight("None");
  // The plane flies on during the second that follows, so its place at the drop is kept for
  // judging the direction.
  const glm::vec2 plane(Plane().position());
  const auto coin = DropBeside(2.5f);
  const glm::vec2 dropped(coin->transform().position());
  Run("advance 1");
  ASSERT_TRUE(coin);
  const glm::vec2 moved = glm::vec2(coin->transform().position()) - dropped;
  // One unit a second for one second. When the coin picks its own direction, only this distance is
  // checked.
  EXPECT_NEAR(glm::length(moved), 1.0f, 0.1f);
  if (fromPlane) {
    EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(dropped - plane)), 0.99f);
  }
}

INSTANTIATE_TEST_SUITE_P(Drift, CoinDriftTest, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "FromThePlane" : "OwnDirection"); });

TEST_F(CoinDropsTest, APlaneOfItsOwnTurnTurnsThatMuchFaster) {
  StartQuietFlight("None");
  const auto turned = [this](std::vector<float> turn) {
    config::GameData::Instance().planeHandling.turn = std::move(turn);
    const float before = Dump()["player"]["heading"];
    Run("key left down\nadvance 0.25\nkey left up\nframes 1");
    const float after = Dump()["player"]["heading"];
    // Brings the difference into the half turn either way, so that passing through 0 doesn't count
    // as nearly a full turn: from 350 to 10 is -340, which becomes 20.
    return std::abs(std::remainder(after - before, 360.0f));
  };
  const float designed = turned({});
  // The later checks compare against this turn, and a plane that didn't turn at all would meet
  // them with zeros.
  ASSERT_GT(designed, 5.0f);
  EXPECT_NEAR(turned({2.0f}), 2.0f * designed, 0.1f * designed);
  // The list holds one turn for each plane. The first is flown here, so the 3 for the second must
  // change nothing.
  EXPECT_NEAR(turned({1.0f, 3.0f}), designed, 0.1f * designed) << "the first plane's own turn";
}

}  // namespace
