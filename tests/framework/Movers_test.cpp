// The one-shot movers and the followers, stepped one frame at a time.

#include <gtest/gtest.h>

#include "WorldFixture.h"

#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/World.h"
#include "framework/LerpObject.h"
#include "framework/MoveTowardTarget.h"
#include "framework/SyncOffset.h"
#include "framework/SyncRotationPosition.h"
#include "framework/SyncTransform.h"
#include "framework/TranslateObject.h"

namespace {

using engine::GameObject;

// A quarter has an exact binary form, so steps such as 0.25 or 1.25 add up without rounding error.
// That is what makes the exact position comparisons below possible.
constexpr float frame = 0.25f;

class Movers : public WorldFixture {};

struct LerpCase {
  float moveZ;
  float delay;
  float finalZ;         // where it stops: within 1 of the goal depth, not on it
  int framesToReport;   // frames until onComplete
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LerpCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LerpCase& c, std::ostream* os) { *os << "move z " << c.moveZ << ", delay " << c.delay; }

class LerpObjectCases : public Movers, public ::testing::WithParamInterface<LerpCase> {};

// The goal's x and y are 7 while the object starts at 3 and 2, so movement on either axis would
// show. For z 5 and delay 0.5 the count is 16 frames of travel, 2 of delay and 1 that reports, 19
// in all. A goal at 0.5 is within one unit from the start, so the report comes on the first frame.
TEST_P(LerpObjectCases, MovesAlongZToWithinOneUnitThenReportsAfterTheDelay) {
  const LerpCase& c = GetParam();
  GameObject& object = world.CreateObject("mover");
  object.transform().localPosition = {3, 2, 0};
  auto& lerp = object.AddComponent<framework::LerpObject>();
  EXPECT_FALSE(lerp.enabled()) << "idle until told where to go";
  int reports = 0;
  int frames = 0;
  lerp.lerp({7, 7, c.moveZ}, c.delay, [&] { ++reports; });
  // The limit keeps a mover that never reports from hanging the test; the frame count then fails
  // instead.
  while (reports == 0 && frames < 100) {
    world.Frame(frame);
    ++frames;
  }
  EXPECT_EQ(frames, c.framesToReport);
  EXPECT_EQ(object.transform().position(), glm::vec3(3, 2, c.finalZ)) << "only z moves";
  EXPECT_FALSE(lerp.enabled());
  // Two more seconds of frames show that the callback is used once and not repeated.
  for (int i = 0; i < 8; ++i) world.Frame(frame);
  EXPECT_EQ(reports, 1);
}

// Speed 1 at 0.25 s frames: 0.25 a frame. Towards z 5 it stops at 4 after 16
// frames, then counts the delay a frame at a time; with no move at all only
// the delay runs.
INSTANTIATE_TEST_SUITE_P(Depths, LerpObjectCases,
                         ::testing::Values(LerpCase{5, 0.5f, 4, 19}, LerpCase{5, 0, 4, 17}, LerpCase{-5, 0.5f, -4, 19},
                                           LerpCase{0, 0.5f, 0, 3}, LerpCase{0.5f, 0, 0, 1}));

// At speed 4 the object covers one unit a frame, so it stands at -1 when it is hidden. Hiding ends
// the move for good: showing the object again neither continues it nor calls the completion
// callback, and a caller has to give a new target.
TEST_F(Movers, LerpObjectSwitchesOffWhenHiddenAndDoesNotResume) {
  GameObject& object = world.CreateObject("mover");
  auto& lerp = object.AddComponent<framework::LerpObject>();
  lerp.speed = 4;
  int reports = 0;
  lerp.setTarget({0, 0, -8}, 0, [&] { ++reports; });
  // This has to follow setTarget and come before the first frame, because the sign decides which
  // way along z the object travels.
  lerp.value = -1;  // setTarget keeps the direction of the last lerp
  world.Frame(frame);
  EXPECT_FLOAT_EQ(object.transform().position().z, -1.0f);
  object.SetActive(false);
  object.SetActive(true);
  for (int i = 0; i < 8; ++i) world.Frame(frame);
  EXPECT_FLOAT_EQ(object.transform().position().z, -1.0f);
  EXPECT_FALSE(lerp.enabled());
  EXPECT_EQ(reports, 0);
}

TEST_F(Movers, MoveTowardTargetTakesTheGivenTimeWithoutOvershooting) {
  GameObject& object = world.CreateObject("mover");
  auto& move = object.AddComponent<framework::MoveTowardTarget>();
  // The speed is derived from distance and time: 10 units in 2 seconds is 5, or 1.25 a frame.
  // Seven frames reach 8.75, and the eighth lands exactly on 10 and switches the component off.
  move.updateTarget({10, 0, 0}, 2);
  EXPECT_FLOAT_EQ(move.speed, 5.0f);
  for (int i = 0; i < 7; ++i) world.Frame(frame);
  EXPECT_FLOAT_EQ(object.transform().position().x, 8.75f);
  EXPECT_TRUE(move.enabled());
  world.Frame(frame);
  EXPECT_FLOAT_EQ(object.transform().position().x, 10.0f);
  EXPECT_FALSE(move.enabled());

  // No time at all means now, not a division by zero.
  move.updateTarget({0, 4, 0}, 0);
  world.Frame(frame);
  EXPECT_EQ(object.transform().position(), glm::vec3(0, 4, 0));
  EXPECT_FALSE(move.enabled());
  // Paused, "now" is still now (and no 0 × infinity turns it into NaN).
  move.updateTarget({5, 4, 0}, 0);
  world.SetTimeScale(0);
  world.Frame(frame);
  EXPECT_EQ(object.transform().position(), glm::vec3(5, 4, 0));
}

// The object starts 5 units from the first target, backs off until it is 10 away, at z -5, waits,
// and returns to 5 away. The second target at 8 is measured against the same kept distance, so the
// turn comes at 8 - 10 = -2 and the stop at 8 - 5 = 3.
TEST_F(Movers, TranslateObjectBacksOffHoldsAndReturnsToItsFirstDistance) {
  GameObject& object = world.CreateObject("plane");  // faces +z
  GameObject& first = world.CreateObject("first");
  first.transform().localPosition = {0, 0, 5};
  GameObject& second = world.CreateObject("second");
  second.transform().localPosition = {0, 0, 8};
  auto& translate = object.AddComponent<framework::TranslateObject>();
  translate.speed = 4;  // one unit a frame
  translate.waitTime = 1;

  // Runs frames until the component switches itself off and returns the lowest z seen. The plane
  // faces +z, so backing off means a falling z. The starting position counts too, and 200 frames
  // is the limit.
  auto runToEnd = [&] {
    int frames = 0;
    float farthest = object.transform().position().z;
    while (translate.enabled() && frames < 200) {
      world.Frame(frame);
      farthest = std::min(farthest, object.transform().position().z);
      ++frames;
    }
    return farthest;
  };
  translate.startTranslate(first.transform());
  EXPECT_FLOAT_EQ(translate.initDistance, 5.0f);
  EXPECT_FLOAT_EQ(runToEnd(), -5.0f) << "backs off to 10 units";
  EXPECT_FLOAT_EQ(object.transform().position().z, 0.0f) << "back at the first distance, 5";

  translate.startTranslate(second.transform());
  EXPECT_FLOAT_EQ(translate.initDistance, 5.0f) << "the first measurement is kept";
  EXPECT_FLOAT_EQ(runToEnd(), -2.0f);
  EXPECT_FLOAT_EQ(object.transform().position().z, 3.0f) << "stops at 5 from the new target, not at 8";
}

TEST_F(Movers, TranslateObjectWithoutATargetDoesNothing) {
  GameObject& object = world.CreateObject("plane");
  auto& translate = object.AddComponent<framework::TranslateObject>();
  engine::Ref<GameObject> gone(world.CreateObject("gone"));
  translate.startTranslate(gone->transform());
  // The target disappears after startTranslate has accepted it but before the first frame, so the
  // component must notice the loss when it next updates.
  world.DestroyNow(*gone);
  world.Frame(frame);
  EXPECT_EQ(object.transform().position(), glm::vec3(0));
}

TEST_F(Movers, SyncOffsetFollowsTheChosenAxesFromTheOffsetCapturedOnShow) {
  GameObject& target = world.CreateObject("target");
  GameObject& object = world.CreateObject("follower");
  // Hidden first, so that the show which captures the offset comes after the target, the position
  // and the axes are set.
  object.SetActive(false);
  object.transform().localPosition = {1, 5, 2};
  auto& sync = object.AddComponent<framework::SyncOffset>();
  sync.target = &target.transform();
  sync.setDirection({1, 0, 1});
  object.SetActive(true);
  EXPECT_EQ(sync.getOffset(), glm::vec3(1, 5, 2));
  target.transform().localPosition = {10, 10, 10};
  world.Frame(frame);
  // On the chosen axes the result is target plus offset, 10 + 1 and 10 + 2. Y is masked out by the
  // zero in the direction and stays at 5.
  EXPECT_EQ(object.transform().position(), glm::vec3(11, 5, 12)) << "keeps its own height";

  object.SetActive(false);
  object.SetActive(true);
  // The new offset is the present gap, (11, 5, 12) - (10, 10, 10).
  EXPECT_EQ(sync.getOffset(), glm::vec3(1, -5, 2)) << "measured afresh on every show";
}

struct SyncCase {
  framework::SyncValue flags;
  bool position, rotation, scale;
};

// None is a bit of its own, not zero, and it overrides the flags set beside it. None | Position is
// therefore a different value from Position and copies nothing, as does None | All.
TEST_F(Movers, SyncTransformCopiesWhatItsFlagsSayAndNothingWithNone) {
  const SyncCase cases[] = {
      {framework::SyncValue::All, true, true, true},
      {framework::SyncValue::Position, true, false, false},
      {framework::SyncValue::Rotation | framework::SyncValue::Scaling, false, true, true},
      {framework::SyncValue::None | framework::SyncValue::Position, false, false, false},  // 6
      {framework::SyncValue::None | framework::SyncValue::All, false, false, false},
  };
  GameObject& target = world.CreateObject("target");
  target.transform().localPosition = {1, 2, 3};
  target.transform().localRotation = engine::RotationZ(30);
  target.transform().localScale = {2, 2, 2};
  for (const auto& c : cases) {
    // A new object for each row starts with default values, which differ from the target's in
    // position, rotation and scale. No row can pass on what an earlier one copied.
    GameObject& object = world.CreateObject("copy");
    auto& sync = object.AddComponent<framework::SyncTransform>();
    sync.target = &target.transform();
    sync.syncValues = c.flags;
    world.Frame(frame);
    int flags = static_cast<int>(c.flags);
    EXPECT_EQ(object.transform().position() == target.transform().position(), c.position) << flags;
    EXPECT_EQ(object.transform().rotation() == target.transform().rotation(), c.rotation) << flags;
    EXPECT_EQ(object.transform().localScale == target.transform().localScale, c.scale) << flags;
  }
  EXPECT_EQ(static_cast<int>(framework::SyncValue::None | framework::SyncValue::Position), 6);
}

TEST_F(Movers, SyncRotationPositionDriftsWithItsAngle) {
  GameObject& object = world.CreateObject("drifter");
  object.transform().localRotation = engine::RotationZ(90);
  auto& sync = object.AddComponent<framework::SyncRotationPosition>();
  sync.rValue = 90;
  sync.pValue = 2;
  sync.rDirection = {0, 0, 1};
  sync.pDirection = {1, 0, 0};
  world.Frame(frame);
  // k = 2 / 90 × 90 = 2 on every axis; step (3, 2, 2) × 0.25.
  glm::vec3 p = object.transform().position();
  // The 3 on x is the 1 from pDirection plus k; y and z move by k alone.
  EXPECT_NEAR(p.x, 0.75f, 1e-4f);
  EXPECT_NEAR(p.y, 0.5f, 1e-4f);
  EXPECT_NEAR(p.z, 0.5f, 1e-4f);

  sync.rValue = 0;  // couples nothing rather than dividing by zero
  world.Frame(frame);
  p = object.transform().position();
  // With k at 0 just pDirection is left, so x gains 1 × 0.25 and y stays where it was.
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.5f, 1e-4f);
}

}  // namespace
