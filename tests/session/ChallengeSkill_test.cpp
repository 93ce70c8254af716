// The challenges against lines flown blind, a second round: Trail's added
// rockets come down the course the plane has made good, and Counter sends
// a red rocket more when those left could no longer reach the goal.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/DriverFixture.h"
#include "config/GameObjTags.h"
#include "engine/MathUtil.h"
#include "session/GamePlayManager.h"
#include "session/PlayerController.h"
#include "session/RocketEnemyController.h"

namespace {

using config::GameObjTags;
using session::GamePlayManager;

class ChallengeSkillTest : public DriverFixture {
 protected:
  config::GameData& data() { return config::GameData::Instance(); }
  session::GamePlayZone& zone() { return *GamePlayManager::Instance()->mZone(); }
  engine::Transform& plane() { return zone().player->transform(); }
  glm::vec2 Plane() { return glm::vec2(plane().position()); }
  glm::vec2 Nose() { return glm::normalize(glm::vec2(plane().up())); }
  static float DegreesBetween(glm::vec2 a, glm::vec2 b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) * engine::Rad2Deg;
  }
  void EndFlight() {
    GamePlayManager::Instance()->OnPlayerDestroyed(false);
    Run("advance 4\npress OnHomeBtnClicked\nframes 3");
  }
};

// The plane flies one way for the first half of a step and at right angles
// for the second: its nose then points 45 degrees off the course it made
// good. With `courseAhead` the step's rocket comes from that course, that
// far out; without, from ahead of the nose as before.
TEST_F(ChallengeSkillTest, TrailsAddedRocketsComeDownTheCourseMadeGood) {
  for (float courseAhead : {0.0f, 30.0f}) {
    SCOPED_TRACE(courseAhead);
    data().risingThreat = {};
    data().rocketSpawns.recycleSeconds = 0.0f;
    data().trailThreat = config::RisingThreatData{2.0f, 1, 3, 0.0f, 0.0f, 0.0f, courseAhead};
    Run("pref-set TRIAL_TIME_KEY 20");
    Run("mode Trail\npress OnPlayBtnClicked");
    for (int i = 0; i < 30 && !data().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(data().isRotate);
    const glm::vec2 start = Plane();
    zone().rocketEnemyRoutine.Stop();
    zone().redEnemyRoutine.Stop();
    Run("frames 60");
    for (std::string_view tag : {GameObjTags::ROCKET_ENEMY, GameObjTags::RED_ROCKET_ENEMY})
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
    const glm::vec3 right = plane().right();
    plane().SetRotation(engine::RotationZ(std::atan2(right.y, right.x) * engine::Rad2Deg + 90.0f));
    engine::GameObject* launched = nullptr;
    for (int frame = 0; frame < 90 && !launched; ++frame) {
      Run("frames 1");
      auto rockets = world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY);
      if (!rockets.empty()) launched = rockets.front();
    }
    ASSERT_NE(launched, nullptr) << "the step launches a rocket";
    const glm::vec2 offset = glm::vec2(launched->transform().position()) - Plane();
    const float offNose = DegreesBetween(offset, Nose());
    if (courseAhead > 0.0f) {
      EXPECT_NEAR(glm::length(offset), courseAhead, 1.0f);
      EXPECT_LT(DegreesBetween(offset, Plane() - start), 8.0f) << "down the course made good";
      EXPECT_GT(offNose, 30.0f) << "not where the nose points";
    } else {
      EXPECT_LT(offNose, 10.0f) << "ahead of the nose, as before";
    }
    EndFlight();
  }
}

// The course is what the plane made good over the last `courseSteps`
// steps: one that turns at right angles just after a step's launch has,
// two steps on, made good a line half way between its two headings.
TEST_F(ChallengeSkillTest, TrailsCourseMadeGoodSpansItsSteps) {
  for (int steps : {1, 2}) {
    SCOPED_TRACE(steps);
    data().risingThreat = {};
    data().rocketSpawns.recycleSeconds = 0.0f;
    data().trailThreat = config::RisingThreatData{1.0f, 1, 3, 0.0f, 0.0f, 0.0f, 30.0f, steps};
    Run("pref-set TRIAL_TIME_KEY 20");
    Run("mode Trail\npress OnPlayBtnClicked");
    for (int i = 0; i < 30 && !data().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(data().isRotate);
    zone().rocketEnemyRoutine.Stop();
    zone().redEnemyRoutine.Stop();
    auto next = [&]() -> engine::GameObject* {
      for (std::string_view tag : {GameObjTags::ROCKET_ENEMY, GameObjTags::RED_ROCKET_ENEMY})
        for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
      for (int frame = 0; frame < 90; ++frame) {
        Run("frames 1");
        auto rockets = world.FindGameObjectsWithTag(GameObjTags::ROCKET_ENEMY);
        if (!rockets.empty()) return rockets.front();
      }
      return nullptr;
    };
    ASSERT_NE(next(), nullptr) << "the first step's rocket";
    const glm::vec3 right = plane().right();
    plane().SetRotation(engine::RotationZ(std::atan2(right.y, right.x) * engine::Rad2Deg + 90.0f));
    engine::GameObject* second = next();
    ASSERT_NE(second, nullptr) << "the second step's rocket";
    const float offNose = DegreesBetween(glm::vec2(second->transform().position()) - Plane(), Nose());
    if (steps == 1) {
      EXPECT_LT(offNose, 10.0f) << "the last step alone: along the new heading";
    } else {
      EXPECT_NEAR(offNose, 45.0f, 12.0f) << "both steps: half way between the headings";
    }
    EndFlight();
  }
}

// A red rocket spent with nothing to show (here taken out of the sky)
// leaves a level-1 Counter with nothing left to win. With the refill
// another comes at the red rockets' pace, and only then; without it the
// sky stays empty, as designed.
TEST_F(ChallengeSkillTest, CounterSendsAnotherRedRocketOnlyWhenTheGoalIsOutOfReach) {
  for (bool refill : {false, true}) {
    SCOPED_TRACE(refill);
    data().risingThreat = {};
    data().counterRules.refillRedRockets = refill;
    Run("pref-set COUNTER_KEY 1\nmode Counter\npress OnPlayBtnClicked");
    for (int i = 0; i < 30 && !data().isRotate; ++i) Run("frames 1");
    ASSERT_TRUE(data().isRotate);
    zone().rocketEnemyRoutine.Stop();
    auto reds = [&] { return world.FindGameObjectsWithTag(GameObjTags::RED_ROCKET_ENEMY); };
    auto clear = [&](std::string_view tag) {
      for (auto* o : world.FindGameObjectsWithTag(tag)) world.DestroyNow(*o);
    };
    Run("advance 8");
    clear(GameObjTags::ROCKET_ENEMY);
    ASSERT_EQ(reds().size(), 1u) << "the level's one red rocket";
    Run("advance 20");
    EXPECT_EQ(reds().size(), 1u) << "none more while the one in the sky can still win the level";
    clear(GameObjTags::RED_ROCKET_ENEMY);
    Run("advance 8");
    EXPECT_EQ(reds().size(), refill ? 1u : 0u);
    if (refill) {
      // A mine in the sky is as good as the red rocket that laid it.
      ASSERT_EQ(reds().size(), 1u);
      const engine::Template mine = reds().front()->GetComponent<session::RocketEnemyController>()->redEnemyTemplate;
      world.Instantiate(mine, {Plane().x + 30.0f, Plane().y, 0.0f});
      ASSERT_EQ(world.FindGameObjectsWithTag(GameObjTags::RED_ENEMY).size(), 1u);
      clear(GameObjTags::RED_ROCKET_ENEMY);
      Run("advance 10");
      EXPECT_TRUE(reds().empty()) << "the mine can still win the level";
    }
    EndFlight();
  }
}

}  // namespace
