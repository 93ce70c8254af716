// The challenges' levers against lines flown blind: Trail's own threat,
// which comes from ahead; a mothership that comes after a plane keeping
// away, lands back on its course, and launches away from it. Each is
// checked against the design it replaces when the game data leaves it out.

#include <algorithm>
#include <cmath>
#include <string>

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
using session::BigEnemyController;
using session::GamePlayManager;

// Flies real sessions through driver scripts, with one rule of the game data changed, and measures
// where rockets and motherships end up relative to the plane and its nose. The data is set before
// a flight starts, objects are then placed by hand where needed, and the script advances the
// clock. Most tests loop over settings inside one world, so each pass closes with EndFlight, which
// brings the game back to where the next can start. Offsets are split along the nose and across
// it, since the plane's heading isn't fixed by the tests.
class ChallengeFairnessTest : public DriverFixture {
 protected:
  config::GameData& data() { return config::GameData::Instance(); }
  session::GamePlayZone& zone() { return *GamePlayManager::Instance()->mZone(); }
  glm::vec2 Plane() { return glm::vec2(zone().player->transform().position()); }
  glm::vec2 Nose() { return glm::normalize(glm::vec2(zone().player->transform().up())); }
  // Ends the flight by reporting the plane destroyed, then waits four seconds before pressing the
  // home button.
  void EndFlight() {
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
  // Set the bay and spawn data before calling this, as it starts the flight. The count check
  // doesn't stop the test, but at(0) throws if no mothership came.
  BigEnemyController& StartEnemies() {
    Run("pref-set ENEMIES_KEY 1\nmode Enemies\npress OnPlayBtnClicked\nframes 14");
    auto bigs = world.FindGameObjectsWithTag(GameObjTags::BIG_ENEMY);
    EXPECT_EQ(bigs.size(), 1u);
    return *bigs.at(0)->GetComponent<BigEnemyController>();
  }
  // Moves the point, the transform and the body together, so that none of the three still holds
  // the old place when the next frame runs.
  void Put(BigEnemyController& big, glm::vec2 at) {
    big.point->transform().SetPosition({at.x, at.y, 0.0f});
    big.transform().SetPosition({at.x, at.y, 0.0f});
    big.gameObject().GetComponent<engine::Body2D>()->MovePosition(at);
  }
  static glm::vec2 Facing(const engine::GameObject& o) { return glm::normalize(glm::vec2(o.transform().up())); }
  // The first rocket a bay launches, within two seconds; null if none.
  engine::GameObject* FirstBayRocket() {
    for (int frame = 0; frame < 120; ++frame) {
      Run("frames 1");
      // Other objects may carry the same tag, so the name decides too. Stepping single frames
      // returns the rocket close to where it was launched.
      for (auto* r : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY))
        if (r->name == "Enemy") return r;
    }
    return nullptr;
  }
};

TEST_F(ChallengeFairnessTest, TrailsOwnThreatLaunchesFromAheadAsTheCountdownRuns) {
  // -1 leaves Trail's own threat out, 0 uses it without naming a distance, and 40 also fixes how
  // far out the rockets start.
  for (float launchAhead : {-1.0f, 0.0f, 40.0f}) {
    const bool own = launchAhead >= 0.0f;
    SCOPED_TRACE(launchAhead);
    // The general threat and the recycling are switched off, so that what gets counted is down to
    // Trail's own threat.
    data().risingThreat = {};
    data().rocketSpawns.recycleSeconds = 0.0f;
    data().trailThreat = own ? config::RisingThreatData{1.0f, 1, 3, 0.1f, 0.3f, launchAhead} : config::RisingThreatData{};
    Run("pref-set TRIAL_TIME_KEY 20");
    StartQuietFlight("Trail");
    const float speed = data().rocketEnemyMoveSpeed;
    int ahead = 0;
    // Frame by frame, so that each new rocket is seen where it was launched.
    for (int frame = 0; frame < 4 * 60; ++frame) {
      // Taken before the frame, so that a rocket missing from this list was launched during it.
      auto before = world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY);
      Run("frames 1");
      for (engine::GameObject* r : world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY)) {
        if (std::find(before.begin(), before.end(), r) != before.end()) continue;
        const glm::vec2 offset = glm::vec2(r->transform().position()) - Plane();
        // The nose has length one, so the dot product is the distance ahead in world units; a
        // rocket beside or behind the plane gives zero or less.
        EXPECT_GT(glm::dot(offset, Nose()), 3.0f) << "ahead of the nose";
        if (launchAhead > 0.0f) {
          EXPECT_NEAR(glm::length(offset), launchAhead, 0.5f);
        }
        ++ahead;
      }
    }
    if (own) {
      // The loop covers four seconds at one rocket a second; three allows for a step that falls
      // outside it.
      EXPECT_GE(ahead, 3) << "one a second";
      // Each step adds 0.1 of the starting speed and the gain stops at 0.3, so a fourth step still
      // leaves it at 1.3 times.
      EXPECT_NEAR(data().rocketEnemyMoveSpeed, speed * 1.3f, 0.01f) << "faster by its steps, up to its gain";
    } else {
      EXPECT_EQ(ahead, 0) << "the design's Trail adds nothing while it runs";
      EXPECT_FLOAT_EQ(data().rocketEnemyMoveSpeed, speed);
    }
    EndFlight();
  }
}

TEST_F(ChallengeFairnessTest, AMothershipComesAfterAPlaneThatKeepsAwayAndHoldsOffNearIt) {
  for (float follow : {0.0f, 2.0f}) {
    SCOPED_TRACE(follow);
    data().bigEnemyBays = {};
    data().bigEnemyBays.followSpeed = follow;
    data().bigEnemyBays.followNear = 6.0f;
    BigEnemyController& big = StartEnemies();
    data().isMovement = false;  // the plane holds still
    zone().player->gameObject().GetComponent<engine::Body2D>()->velocity = {0, 0};
    // (y, -x) is the nose turned a quarter to the right, so the mothership starts 20 units off the
    // plane's side.
    const glm::vec2 start = Plane() + glm::vec2(Nose().y, -Nose().x) * 20.0f;
    Put(big, start);
    Run("advance 2");
    const float moved = glm::distance(glm::vec2(big.transform().position()), start);
    if (follow > 0.0f) {
      // Two units a second for two seconds.
      EXPECT_NEAR(moved, 4.0f, 0.3f) << "at its speed";
      // Four units of approach leave 16, under the limit of 16.5. Moving four units any other way
      // would fail here.
      EXPECT_LT(glm::distance(glm::vec2(big.transform().position()), Plane()), 20.0f - 3.5f) << "toward the plane";
      Run("advance 10");
      // The ten units left from 16 down to 6 take five seconds, so ten are enough to show that it
      // stops rather than flying on to the plane.
      EXPECT_NEAR(glm::distance(glm::vec2(big.transform().position()), Plane()), 6.0f, 0.3f) << "and stops near it";
    } else {
      EXPECT_LT(moved, 0.05f) << "the design's mothership holds its place";
    }
    EndFlight();
  }
}

TEST_F(ChallengeFairnessTest, AMothershipComingBackLandsOnTheCourseWhenAsked) {
  for (bool onCourse : {false, true}) {
    SCOPED_TRACE(onCourse);
    data().bigEnemyBays = {};
    data().bigEnemyBays.returnSeconds = 1.0f;
    data().bigEnemyBays.returnOnCourse = onCourse;
    data().bigEnemySpawns = {13.0f, 2.6f, 4.0f, true};
    BigEnemyController& big = StartEnemies();
    // Far behind the plane, so that only a return can bring it ahead. The wait of 1.5 seconds
    // outlasts the one second set for returning.
    Put(big, Plane() - Nose() * 40.0f);
    Run("advance 1.5");
    const glm::vec2 offset = glm::vec2(big.transform().position()) - Plane();
    // The cross product with the unit nose gives the distance from the line of flight. With the
    // nose at (0, 1), an offset of (0.2, 9) is 0.2 to the side and 9 ahead.
    const float side = std::abs(offset.x * Nose().y - offset.y * Nose().x);
    EXPECT_GT(glm::dot(offset, Nose()), 5.0f) << "ahead";
    if (onCourse)
      EXPECT_LT(side, 0.3f) << "on the line the plane flies";
    else
      EXPECT_GE(side, 2.5f) << "the clearance to one side";
    EndFlight();
  }
}

TEST_F(ChallengeFairnessTest, ABayLaunchesAwayFromAPlaneThatCameNearAndTowardOneThatKeptAway) {
  struct Case {
    bool away;
    float distance;  // world units from the plane to the mothership
    float idle;
    // 1 is straight away from the plane, -1 straight at it.
    float facing;    // the new rocket's facing against the line from the plane to its bay
  };
  // Both cases ask for launching away. The near one has no idle launch; the far one has an idle
  // time of half a second, and its rocket must head for the plane all the same.
  for (const Case c : {Case{true, 2.5f, 0.0f, 1.0f}, Case{true, 25.0f, 0.5f, -1.0f}}) {
    SCOPED_TRACE(c.distance);
    data().bigEnemyBays = {};
    data().bigEnemyBays.launchAway = c.away;
    data().bigEnemyBays.idleLaunchSeconds = c.idle;
    BigEnemyController& big = StartEnemies();
    // With the plane held still, the line from it to the bay stays put between the launch and the
    // measurement.
    data().isMovement = false;
    zone().player->gameObject().GetComponent<engine::Body2D>()->velocity = {0, 0};
    Put(big, Plane() + glm::vec2(Nose().y, -Nose().x) * c.distance);
    engine::GameObject* rocket = FirstBayRocket();
    ASSERT_NE(rocket, nullptr);
    const glm::vec2 outward = glm::normalize(glm::vec2(rocket->transform().position()) - Plane());
    EXPECT_NEAR(glm::dot(Facing(*rocket), outward), c.facing, 0.02f);
    EndFlight();
  }
}

TEST_F(ChallengeFairnessTest, WithoutLaunchAwayABayRocketLeavesTheWayItsBayFaces) {
  // Empty bay data leaves out both launching away and idle launches, while the mothership stands
  // at the same 2.5 units as in the near case above.
  data().bigEnemyBays = {};
  BigEnemyController& big = StartEnemies();
  data().isMovement = false;
  zone().player->gameObject().GetComponent<engine::Body2D>()->velocity = {0, 0};
  Put(big, Plane() + glm::vec2(Nose().y, -Nose().x) * 2.5f);
  engine::GameObject* rocket = FirstBayRocket();
  ASSERT_NE(rocket, nullptr);
  const glm::vec2 at(rocket->transform().position());
  // The rocket is matched to the nearer of the two bays, which works only while it is still close
  // to its launch place.
  const engine::Transform& bay =
      glm::distance(at, glm::vec2(big.enemyTransforms[0]->position())) <
              glm::distance(at, glm::vec2(big.enemyTransforms[1]->position()))
          ? *big.enemyTransforms[0]
          : *big.enemyTransforms[1];
  EXPECT_NEAR(glm::dot(Facing(*rocket), glm::normalize(glm::vec2(bay.up()))), 1.0f, 0.02f);
  EndFlight();
}

TEST_F(ChallengeFairnessTest, TwoRedRocketsThatMeetInCounterFlyOnWhenAsked) {
  struct Case {
    const char* mode;
    bool pass;
    // How many of the two red rockets are still flying after they meet.
    std::size_t left;
  };
  // The last case turns passing on outside Counter, where the rule must have no effect.
  for (const Case c : {Case{"Counter", false, 0}, Case{"Counter", true, 2}, Case{"None", true, 0}}) {
    SCOPED_TRACE(std::string(c.mode) + (c.pass ? " passing" : ""));
    data().counterRules.redRocketsPass = c.pass;
    StartQuietFlight(c.mode);
    data().isMovement = false;
    const glm::vec2 at = Plane() + glm::vec2(4.0f, 4.0f);
    // The pair starts 0.2 apart so that they meet within the three frames, and well to one side of
    // the plane so that it plays no part.
    for (float dx : {0.0f, 0.2f}) {
      engine::GameObject& red = world.Instantiate(zone().redRocketEnemyTemplate, {at.x + dx, at.y, 0.0f});
      red.tag = GameObjTags::RED_ROCKET_ENEMY;
      red.GetComponent<session::RocketEnemyController>()->StartMovement(zone().player->transform(), nullptr, false,
                                                                        /*isBlueRocketEnemy=*/true, true);
    }
    Run("frames 3");
    EXPECT_EQ(world.FindGameObjectsWithTag(GameObjTags::RED_ROCKET_ENEMY).size(), c.left);
    EXPECT_TRUE(world.FindGameObjectsWithTag(GameObjTags::RED_ENEMY).empty()) << "no mine either way";
    // In the passing case two rockets are still in the sky, and they must not carry over into the
    // next flight.
    ClearRockets();
    EndFlight();
  }
}

TEST_F(ChallengeFairnessTest, CountersRedRocketsKeepTheirOwnPaceBelowThePlanes) {
  data().counterRules.redOfPlane = 0.8f;
  StartQuietFlight("Counter");
  EXPECT_NEAR(data().redRocketEnemyMoveSpeed, 0.8f * data().playerMoveSpeed, 1e-4f);
  EndFlight();
  // The setting is still in the data for this second flight, so only the mode can account for a
  // different speed.
  StartQuietFlight("None");
  EXPECT_GT(std::abs(data().redRocketEnemyMoveSpeed - 0.8f * data().playerMoveSpeed), 0.01f)
      << "free play keeps its own red speed";
  EndFlight();
}

}  // namespace
