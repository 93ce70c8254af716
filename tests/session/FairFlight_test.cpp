// The game data's levers for a fair flight, each against the design it
// replaces when absent, and the driver's view of the field that the feel
// benchmark's players see through.

#include <cmath>
#include <set>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/Body2D.h"
#include "engine/MathUtil.h"
#include "session/BigEnemyController.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;
using nlohmann::json;
using session::GamePlayManager;
using session::RocketEnemyController;

// Fixture for the flights below. A test usually writes its levers into the game data, starts a
// flight, places rockets or enemies by hand, then lets driver commands pass time and reads the
// outcome from the dump or from the world. The helpers look the zone and the plane up on each
// call, so they follow the flight now running.
class FairFlightTest : public DriverFixture {
 protected:
  config::GameData& data() { return config::GameData::Instance(); }
  session::GamePlayZone& zone() { return *GamePlayManager::Instance()->mZone(); }
  // Read anew at each call: the plane moves while a Run passes time, so a value kept from before
  // the Run is where the plane was, not where it is.
  glm::vec2 Plane() { return glm::vec2(zone().player->transform().position()); }
  // The threats of one kind in the dump.
  std::vector<json> Threats(const std::string& kind) {
    std::vector<json> found;
    // The dump needs a name of its own. Looping straight over Dump()["threats"] would walk a
    // reference into a temporary that is already destroyed.
    const json dump = Dump();
    for (const json& t : dump["threats"])
      if (t["kind"] == kind) found.push_back(t);
    return found;
  }
  // Places and tags a rocket but does not set it moving. A test that wants it to chase the plane
  // calls StartMovement itself.
  engine::GameObject& Rocket(const engine::Template& recipe, glm::vec2 at, std::string_view tag) {
    engine::GameObject& rocket = world.Instantiate(recipe, {at.x, at.y, 0.0f});
    rocket.tag = tag;
    return rocket;
  }
};

TEST_F(FairFlightTest, TheDumpListsEachThreatWithALastingIdAnAgeAndTheView) {
  StartQuietFlight("None");
  engine::GameObject& first = Rocket(zone().rocketEnemyTemplate, Plane() + glm::vec2(3.0f, 0.0f), GameObjTags::ROCKET_ENEMY);
  first.GetComponent<RocketEnemyController>()->StartMovement(zone().player->transform(), nullptr, false, false, false);
  Run("frames 1");
  auto before = Threats("rocket");
  ASSERT_EQ(before.size(), 1u);
  Run("advance 0.5");
  // Added after the half second has passed, so one frame later its age is about 1/60 = 0.017 s,
  // under the 0.02 allowed below.
  Rocket(zone().rocketEnemyTemplate, Plane() + glm::vec2(-3.0f, 6.0f), GameObjTags::ROCKET_ENEMY);
  Run("frames 1");
  auto after = Threats("rocket");
  ASSERT_EQ(after.size(), 2u);
  // The dump's order is not relied on: the older rocket is found by the id it had before, and the
  // other entry must be the new one.
  const json& same = after[0]["id"] == before[0]["id"] ? after[0] : after[1];
  const json& fresh = after[0]["id"] == before[0]["id"] ? after[1] : after[0];
  EXPECT_EQ(same["id"], before[0]["id"]) << "the same rocket keeps its number";
  EXPECT_NE(fresh["id"], same["id"]);
  EXPECT_NEAR(same["age"].get<double>() - before[0]["age"].get<double>(), 0.5 + 1.0 / 60, 0.02);
  EXPECT_LT(fresh["age"].get<double>(), 0.02);
  EXPECT_TRUE(same["armed"].get<bool>());

  // The view holds the plane, the design's 12.8 units tall at 9:16.
  json view = Dump()["view"];
  json player = Dump()["player"];
  // At 9:16 a height of 12.8 gives a width of 12.8 * 9 / 16 = 7.2.
  EXPECT_NEAR(view["top"].get<double>() - view["bottom"].get<double>(), 12.8, 1e-3);
  EXPECT_NEAR(view["right"].get<double>() - view["left"].get<double>(), 7.2, 1e-3);
  EXPECT_GT(player["x"].get<double>(), view["left"].get<double>());
  EXPECT_LT(player["y"].get<double>(), view["top"].get<double>());
}

TEST_F(FairFlightTest, TheViewWidensByTheGameDataAndMoreForAFasterPlane) {
  struct Case {
    // The height is 12.8 times widen, then enlarged by perSpeed for each unit of speed above the
    // first plane's. For plane 4 that is (4.8 - 3.4) * 0.15 = 0.21, hence the factor 1.21; plane 0
    // gains nothing. With widen at 0 even the fast plane keeps the design's 12.8.
    float widen, perSpeed;
    int plane;
    double height;
  };
  // The first plane flies at 3.4, the last (pinned here) at 4.8.
  data().planeData[4].playerSpeed = 4.8f;
  for (const Case& c : {Case{0.0f, 0.0f, 4, 12.8}, Case{1.3f, 0.0f, 0, 16.64}, Case{1.3f, 0.15f, 0, 16.64},
                        Case{1.3f, 0.15f, 4, 16.64 * 1.21}}) {
    SCOPED_TRACE(std::to_string(c.widen) + " " + std::to_string(c.perSpeed) + " plane " + std::to_string(c.plane));
    // Both the data and the chosen plane are set before the flight starts, so the view is read
    // from a flight that began with this case's figures.
    data().cameraView = {c.widen, c.perSpeed};
    Run("pref-set SELECTED_PLANE_KEY " + std::to_string(c.plane));
    StartQuietFlight("None");
    json view = Dump()["view"];
    EXPECT_NEAR(view["top"].get<double>() - view["bottom"].get<double>(), c.height, 1e-3);
    // Ends the flight so that the next case starts from the menu. The result screen comes 3 s
    // after a crash, so 4 s leave it up and its home button ready to press.
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

TEST_F(FairFlightTest, RocketsKeepTheGameDatasPaceAgainstThePlane) {
  // The first two figures are multiples of the plane's speed: 1.05 * 4.0 = 4.2 for a rocket and
  // 0.75 * 4.0 = 3.0 for a red one. The third is not checked here.
  data().rocketPace = {1.05f, 0.75f, 0.55f};
  data().planeData[2].playerSpeed = 4.0f;
  Run("pref-set SELECTED_PLANE_KEY 2");
  StartQuietFlight("None");
  json speeds = Dump()["speeds"];
  EXPECT_NEAR(speeds["rocket"].get<double>(), 1.05 * 4.0, 1e-4);
  EXPECT_NEAR(speeds["redRocket"].get<double>(), 0.75 * 4.0, 1e-4);
  GamePlayManager::Instance()->OnPlayerDestroyed(false);
  Run("advance 4\npress OnHomeBtnClicked\nframes 3");

  // Absent, each plane's own figures.
  data().rocketPace = {};
  // The preference still selects plane 2, so the speeds expected below come from that plane's own
  // entry.
  StartQuietFlight("None");
  speeds = Dump()["speeds"];
  EXPECT_NEAR(speeds["rocket"].get<double>(), data().planeData[2].enemySpeed, 1e-4);
  EXPECT_NEAR(speeds["redRocket"].get<double>(), data().planeData[2].redEnemySpeed, 1e-4);
}

TEST_F(FairFlightTest, ARocketLeadsAPlaneHoldingItsCourseButARedRocketDoesNot) {
  // A rocket off the plane's right wing, pointing at the plane: with a lead
  // it turns toward a point ahead of the nose, without one at the plane.
  struct Case {
    float lead;
    bool red;
    bool leads;
  };
  // The second and third cases share the lead of 0.5 and differ in the kind of rocket, which shows
  // that the red one ignores it; the first shows an ordinary rocket without a lead.
  for (const Case& c : {Case{0.0f, false, false}, Case{0.5f, false, true}, Case{0.5f, true, false}}) {
    SCOPED_TRACE(std::to_string(c.lead) + (c.red ? " red" : ""));
    // Resetting the whole struct first keeps the pace multipliers out of the case, so that lead is
    // the one figure that varies.
    data().rocketPace = {};
    data().rocketPace.lead = c.lead;
    StartQuietFlight("None");
    engine::Transform& plane = zone().player->transform();
    const glm::vec2 nose = glm::normalize(glm::vec2(plane.up()));
    // The nose turned a quarter clockwise: a nose of (0, 1) gives a right of (1, 0).
    const glm::vec2 right(nose.y, -nose.x);
    engine::GameObject& rocket = Rocket(c.red ? zone().redRocketEnemyTemplate : zone().rocketEnemyTemplate,
                                        Plane() + right * 4.0f,
                                        c.red ? GameObjTags::RED_ROCKET_ENEMY : GameObjTags::ROCKET_ENEMY);
    // Turning by an angle t takes up to (-sin t, cos t), so the angle for a wanted heading is
    // minus atan2(x, y). With right at (1, 0) the heading is (-1, 0), atan2 gives -90 degrees, and
    // the turn is +90, which points the rocket at the plane.
    rocket.transform().SetRotation(engine::RotationZ(std::atan2(-right.x, -right.y) * -engine::Rad2Deg));
    rocket.GetComponent<RocketEnemyController>()->StartMovement(plane, nullptr, false, c.red, false);
    Run("frames 6");
    // Its heading against the line to the plane now: ahead of it when leading.
    const glm::vec2 to = glm::normalize(Plane() - glm::vec2(rocket.transform().position()));
    const glm::vec2 flies = glm::normalize(glm::vec2(rocket.transform().up()));
    const float ahead = to.x * flies.y - to.y * flies.x;  // toward the nose side, seen from the rocket
    // The same cross product for the nose itself, so the sign of the product of both does not
    // depend on how the plane is turned. With the line to the plane at (-1, 0) and the nose at (0,
    // 1), sense is -1; a heading tipped toward the nose, say (-0.99, 0.1), gives ahead = -0.1 and
    // a product of +0.1. A rocket aimed behind the plane gives a negative one.
    const float sense = to.x * nose.y - to.y * nose.x;
    if (c.leads)
      EXPECT_GT(ahead * sense, 0.02f);
    else
      EXPECT_LT(ahead * sense, 0.005f) << "on the plane, or lagging behind it";
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

TEST_F(FairFlightTest, ABaysRocketIsHarmlessUntilItArms) {
  for (float arm : {0.0f, 1.0f}) {
    SCOPED_TRACE(arm);
    data().bigEnemyBays.armSeconds = arm;
    // With the lever at 0 the rocket is expected to arm after 0.4 s.
    const double armed = arm > 0.0f ? arm : 0.4;
    // The checks below take the first rocket in the dump to be this one, so the rocket of the
    // previous case has to be gone.
    ClearRockets();
    engine::GameObject& rocket =
        Rocket(zone().rocketEnemyTemplate, Plane() + glm::vec2(0.0f, 30.0f), GameObjTags::ROCKET_ENEMY);
    rocket.GetComponent<RocketEnemyController>()->StartMovement(zone().player->transform(), nullptr,
                                                                /*isDisableCollider=*/true, false, false);
    // Looks just before and just after the moment of arming: at 0.35 and 0.45 s for the design, at
    // 0.95 and 1.05 s for a lever of 1.
    Run("advance " + std::to_string(armed - 0.05));
    EXPECT_FALSE(Threats("rocket").at(0)["armed"].get<bool>());
    Run("advance 0.1");
    EXPECT_TRUE(Threats("rocket").at(0)["armed"].get<bool>());
  }
}

TEST_F(FairFlightTest, AMineIsNeverLaidUnderThePlane) {
  // A red rocket riding on the plane meets an ordinary rocket there.
  for (float clearance : {0.0f, 1.5f}) {
    SCOPED_TRACE(clearance);
    data().counterRules.mineClearance = clearance;
    StartQuietFlight("Counter");
    // The gap is measured a few frames later against the plane's position, so the plane must stay
    // where the test puts it.
    data().isMovement = false;
    zone().player->gameObject().GetComponent<engine::Body2D>()->velocity = {0, 0};
    const glm::vec2 at = Plane() + glm::vec2(0.0f, 2.0f);
    engine::GameObject& red = Rocket(zone().redRocketEnemyTemplate, at, GameObjTags::RED_ROCKET_ENEMY);
    red.GetComponent<RocketEnemyController>()->StartMovement(zone().player->transform(), nullptr, false,
                                                             /*isBlueRocketEnemy=*/true, /*canGenerateRedEnemy=*/true);
    // The red rocket starts 2 units off, then the plane is put 0.3 below it. A mine laid on the
    // spot is therefore 0.3 away, inside the 0.5 allowed without a clearance and well short of the
    // 1.5 demanded with one.
    zone().player->transform().SetPosition({at.x, at.y - 0.3f, 0.0f});
    // Laid right on top of the red rocket and never set moving, so the two touch within the next
    // frames.
    Rocket(zone().rocketEnemyTemplate, at, GameObjTags::ROCKET_ENEMY);
    Run("frames 3");
    auto mines = world.FindGameObjectsWithTag(GameObjTags::RED_ENEMY);
    ASSERT_EQ(mines.size(), 1u);
    float gap = glm::distance(glm::vec2(mines[0]->transform().position()), Plane());
    if (clearance > 0.0f) {
      EXPECT_NEAR(gap, clearance, 0.05f);
      glm::vec2 nose(zone().player->transform().up());
      EXPECT_LT(glm::dot(glm::vec2(mines[0]->transform().position()) - Plane(), nose), 0.0f) << "behind it";
    } else {
      EXPECT_LT(gap, 0.5f) << "the design lays it where the red rocket was";
    }
    // Removed by hand, since the next case counts the mines in the world and expects exactly one.
    for (auto* m : mines) world.DestroyNow(*m);
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

TEST_F(FairFlightTest, CounterLaunchesItsSpareRedRockets) {
  for (int spare : {0, 2}) {
    SCOPED_TRACE(spare);
    data().counterRules.spareRedRockets = spare;
    // The other levers are switched off so that the count depends on spareRedRockets alone.
    data().risingThreat = {};
    data().rocketSpawns.recycleSeconds = 0.0f;
    Run("pref-set COUNTER_KEY 1");
    StartQuietFlight("Counter");
    GamePlayManager::Instance()->GenerateRedEnemy();
    // Ids last as long as their rocket, so one seen in several samples counts once and a
    // replacement counts anew. The call above accounts for the 1 in the expected total. Sampling
    // once a second would miss a rocket that came and went between two samples.
    std::set<int> seen;
    for (int second = 0; second < 30; ++second) {
      Run("advance 1");
      for (const json& t : Threats("redRocket")) seen.insert(t["id"].get<int>());
    }
    EXPECT_EQ(static_cast<int>(seen.size()), 1 + spare);
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

TEST_F(FairFlightTest, ABigEnemyLeftOutOfSightComesBackAhead) {
  for (float after : {0.0f, 2.0f}) {
    SCOPED_TRACE(after);
    data().bigEnemyBays.returnSeconds = after;
    Run("pref-set ENEMIES_KEY 1\nmode Enemies\npress OnPlayBtnClicked\nframes 14");
    auto bigs = world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
    ASSERT_EQ(bigs.size(), 1u);
    auto* big = bigs[0]->GetComponent<session::BigEnemyController>();
    // Far behind the plane, with its anchor, where it would rest for ever.
    glm::vec2 nose(zone().player->transform().up());
    glm::vec2 far = Plane() - nose * 40.0f;
    // Anchor, transform and body are all given the same spot, so that none of them still holds the
    // old place and draws the enemy back.
    big->point->transform().SetPosition({far.x, far.y, 0.0f});
    bigs[0]->transform().SetPosition({far.x, far.y, 0.0f});
    bigs[0]->GetComponent<engine::Body2D>()->MovePosition(far);
    // Half a second more than the 2 s lever, which leaves time for the return to happen.
    Run("advance 2.5");
    glm::vec2 now(bigs[0]->transform().position());
    glm::vec2 ahead = now - Plane();
    // Read again after the wait, because ahead means ahead of the plane as it flies now, not as it
    // flew when the enemy was moved.
    glm::vec2 heading(zone().player->transform().up());
    if (after > 0.0f) {
      EXPECT_LT(glm::length(ahead), 25.0f);
      EXPECT_GT(glm::dot(ahead, heading), 0.0f) << "ahead of the nose";
    } else {
      EXPECT_GT(glm::length(ahead), 35.0f) << "the design leaves it where it is";
    }
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

TEST_F(FairFlightTest, AMothershipKeptWaitingLaunchesAnywayOnlyWhenAsked) {
  for (float idle : {0.0f, 3.0f}) {
    SCOPED_TRACE(idle);
    data().bigEnemyBays = {};
    data().bigEnemyBays.idleLaunchSeconds = idle;
    Run("pref-set ENEMIES_KEY 1\nmode Enemies\npress OnPlayBtnClicked\nframes 14");
    auto bigs = world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
    ASSERT_EQ(bigs.size(), 1u);
    auto* big = bigs[0]->GetComponent<session::BigEnemyController>();
    // Well out of the bays' reach, off the plane's wing, and kept there.
    glm::vec2 nose(zone().player->transform().up());
    glm::vec2 far = Plane() + glm::vec2(nose.y, -nose.x) * 30.0f;
    big->point->transform().SetPosition({far.x, far.y, 0.0f});
    bigs[0]->transform().SetPosition({far.x, far.y, 0.0f});
    bigs[0]->GetComponent<engine::Body2D>()->MovePosition(far);
    // The looks fall at 2.5 s and 4 s, on either side of the 3 s wait. The second comes too early
    // for another full wait, so exactly one rocket is expected; with the lever at 0 there is none
    // at either time.
    Run("advance 2.5");
    EXPECT_TRUE(Threats("rocket").empty()) << "nothing launched before the wait is up";
    Run("advance 1.5");
    EXPECT_EQ(Threats("rocket").size(), idle > 0.0f ? 1u : 0u);
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
}

}  // namespace
