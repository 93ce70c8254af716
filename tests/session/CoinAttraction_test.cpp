// A coin lying near the plane drifts in and is picked up; one out of reach,
// or any coin when the game data gives no reach, stays where it dropped.

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"

namespace {

using config::GameObjTags;

struct PullCase {
  const char* name;
  float radius;    // 0: the field left out
  float distance;  // from the plane, to its side
  bool pickedUp;
};

void PrintTo(const PullCase& c, std::ostream* out) { *out << c.name; }

class CoinAttractionTest : public DriverFixture, public ::testing::WithParamInterface<PullCase> {
 protected:
  session::GamePlayZone& Zone() { return *session::GamePlayManager::Instance()->mZone(); }
};

TEST_P(CoinAttractionTest, ACoinWithinReachDriftsToThePlane) {
  const PullCase& c = GetParam();
  config::GameData::Instance().coinAttraction = {c.radius, 3.0f, 8.0f};
  Run("mode None\npress OnPlayBtnClicked");
  for (int i = 0; i < 30 && !config::GameData::Instance().isRotate; ++i) Run("frames 1");
  ASSERT_TRUE(config::GameData::Instance().isRotate);
  Zone().rocketEnemyRoutine.Stop();
  Zone().redEnemyRoutine.Stop();
  Run("frames 12");
  for (std::string_view tag : {GameObjTags::ROCKET_ENEMY, GameObjTags::RED_ROCKET_ENEMY})
    for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);

  // Beside the plane, so that flying on never carries it over the coin.
  const engine::Transform& plane = Zone().player->transform();
  const glm::vec3 dropped = plane.position() + plane.right() * c.distance;
  engine::GameObject& coin = world.Instantiate(Zone().coinTemplate, dropped);
  const engine::Ref<engine::GameObject> held(coin);
  Run("frames 3");
  ASSERT_TRUE(held);
  const float moved = glm::length(glm::vec2(held->transform().position() - dropped));
  if (c.pickedUp)
    EXPECT_GT(moved, 0.05f) << "it starts toward the plane";
  else
    EXPECT_EQ(moved, 0.0f) << "it stays where it dropped";

  Run("advance 1.5");
  EXPECT_EQ(Dump()["session"]["sessionCoinCounter"], c.pickedUp ? 1 : 0);
  EXPECT_EQ(static_cast<bool>(held), !c.pickedUp);
}

INSTANTIATE_TEST_SUITE_P(Reach, CoinAttractionTest,
                         ::testing::Values(PullCase{"Near", 2.0f, 1.5f, true}, PullCase{"OutOfReach", 2.0f, 2.5f, false},
                                           PullCase{"NoReachGiven", 0.0f, 1.5f, false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
