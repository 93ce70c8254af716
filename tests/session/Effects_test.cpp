// The session's small effect components: self-removal, spinning, shaking
// and removal on a solid touch.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "WorldFixture.h"
#include "engine/Log.h"
#include "engine/PolygonShape2D.h"
#include "engine/Random.h"
#include "engine/Body2D.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "session/ObjectRotate.h"
#include "session/SelfDestroy.h"
#include "session/ShakeCamera.h"
#include "session/TouchDestroy.h"

namespace {

class EffectsTest : public WorldFixture {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
  bool Exists(const char* name) { return world.Find(name) != nullptr; }
};

TEST_F(EffectsTest, SelfDestroyRemovesInTheFirstFrameAfterItsTime) {
  // A trail left behind by a rocket: detached, and given its six seconds
  // while the game runs.
  engine::GameObject& rocket = world.CreateObject("rocket");
  engine::GameObject& smoke = world.CreateObject("smoke", &rocket.transform());
  Frames(5);
  smoke.transform().SetParent(nullptr);
  smoke.AddComponent<session::SelfDestroy>().time = 6.0f;
  Frames(360);
  EXPECT_TRUE(Exists("smoke")) << "six seconds of frames have not yet passed it";
  Frames(1);
  EXPECT_FALSE(Exists("smoke"));
}

TEST_F(EffectsTest, SelfDestroyWithTimeZeroGoesInItsSecondFrame) {
  world.CreateObject("flash").AddComponent<session::SelfDestroy>().time = 0.0f;
  Frames(1);
  EXPECT_TRUE(Exists("flash")) << "the first frame sees 0, which is not more than 0";
  Frames(1);
  EXPECT_FALSE(Exists("flash"));
}

TEST_F(EffectsTest, AFadeOutFadesTheTextAndRemovesTheObjectTwoSecondsOn) {
  engine::GameObject& label = world.CreateObject("label");
  auto& text = label.AddComponent<engine::Text>();
  text.color = {1.0f, 0.5f, 0.0f, 1.0f};
  world.BeginBatch();
  auto& fade = label.AddComponent<session::SelfDestroy>();
  fade.isFadeOut = true;
  fade.text = &text;
  fade.time = 0.0f;  // not used while fading
  world.EndBatch();
  // A fresh fade starts every frame from the alpha as it is, and the newest
  // writes last, so the text fades faster than one straight line would.
  Frames(60);
  EXPECT_LT(text.color.a, 0.9f);
  EXPECT_GT(text.color.a, 0.0f);
  EXPECT_EQ(text.color.g, 0.5f) << "only the alpha changes";
  // The first fade ends two seconds (120 frames) after it started, give or
  // take the rounding of the frame times, and removes the object.
  Frames(58);
  EXPECT_TRUE(Exists("label"));
  Frames(4);
  EXPECT_FALSE(Exists("label"));
}

struct SpinCase {
  const char* name;
  bool x, y, z;
  glm::vec3 expected;  // Euler angles after one frame from level, speed 5
};

void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.name; }


class ObjectRotateFlags : public EffectsTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(ObjectRotateFlags, TheFirstMatchingRuleSetsAllThreeAngles) {
  const SpinCase& c = GetParam();
  engine::GameObject& o = world.CreateObject("spinner");
  o.transform().SetEulerAngles({0.0f, 0.0f, 30.0f});
  auto& spin = o.AddComponent<session::ObjectRotate>();
  spin.x = c.x;
  spin.y = c.y;
  spin.z = c.z;
  glm::vec3 start(0.0f, 0.0f, 30.0f);
  Frames(1);
  glm::vec3 e = o.transform().eulerAngles();
  glm::vec3 expected = c.expected;
  // Spun axes move on from the start; the others are held at 0 (with no
  // flag, nothing changes).
  if (!c.x && !c.y && !c.z) expected = start;
  EXPECT_NEAR(std::remainder(e.x - expected.x, 360.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(std::remainder(e.y - expected.y, 360.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(std::remainder(e.z - expected.z, 360.0f), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Flags, ObjectRotateFlags,
                         ::testing::Values(SpinCase{"All", true, true, true, {5, 5, 0}},
                                           SpinCase{"XY", true, true, false, {5, 5, 0}},
                                           SpinCase{"XZ", true, false, true, {5, 0, 35}},
                                           SpinCase{"YZ", false, true, true, {0, 5, 35}},
                                           SpinCase{"X", true, false, false, {5, 0, 0}},
                                           SpinCase{"Y", false, true, false, {0, 5, 0}},
                                           SpinCase{"Z", false, false, true, {0, 0, 35}},
                                           SpinCase{"None", false, false, false, {0, 0, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EffectsTest, ObjectRotateWithAllFlagsKeepsZAtZeroFrameAfterFrame) {
  auto& spin = world.CreateObject("spinner").AddComponent<session::ObjectRotate>();
  spin.x = spin.y = spin.z = true;
  spin.speed = 2.0f;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    glm::vec3 e = spin.transform().eulerAngles();
    EXPECT_NEAR(std::remainder(e.z, 360.0f), 0.0f, 1e-3f);
  }
  glm::vec3 e = spin.transform().eulerAngles();
  EXPECT_NEAR(e.x, 40.0f, 1e-2f);
  EXPECT_NEAR(e.y, 40.0f, 1e-2f);
}

TEST_F(EffectsTest, AShakeLastsSixFramesAndASecondRequestOnlyWarns) {
  engine::Random::Seed(7);
  engine::GameObject& cam = world.CreateObject("camera");
  cam.transform().localPosition = {1.0f, 2.0f, -10.0f};
  auto& shake = cam.AddComponent<session::ShakeCamera>();
  Frames(1);
  shake.init(true);
  EXPECT_TRUE(shake.isShakeRunning);
  EXPECT_TRUE(shake.shakePosition);
  EXPECT_FALSE(shake.shakeRotation);
  EXPECT_EQ(shake.OriginalPos, glm::vec3(1.0f, 2.0f, -10.0f));
  shake.init(true);
  auto lines = engine::Log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[0].text, "Shake Already in process.");

  // Shaken in the frame of the call and the next five, never further than
  // the intensity of that step.
  int moves = 1;
  glm::vec3 last = cam.transform().position();
  EXPECT_LE(glm::distance(last, shake.OriginalPos), 0.12f + 1e-5f);
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    glm::vec3 now = cam.transform().position();
    if (now != last) ++moves;
    last = now;
  }
  EXPECT_EQ(moves, 6);
  EXPECT_FALSE(shake.isShakeRunning);
  EXPECT_NE(last, shake.OriginalPos) << "nothing puts the camera back";

  shake.init(false);
  EXPECT_TRUE(shake.shakeRotation);
  Frames(2);
  EXPECT_NEAR(glm::length(cam.transform().rotation()), 1.0f, 1e-5f) << "a shaken rotation is still a rotation";
}

TEST_F(EffectsTest, TouchDestroyTakesOnlySolidTouchesOfItsTag) {
  engine::GameObject& crate = world.CreateObject("crate");
  auto& touch = crate.AddComponent<session::TouchDestroy>();
  touch.destroyerTag = "player";
  touch.delayTime = 0.5f;
  engine::GameObject& plane = world.CreateObject("plane");
  plane.tag = "player";
  engine::GameObject& rocket = world.CreateObject("rocket");
  rocket.tag = "rocket_enemy";

  // A 2-D trigger contact with the player does not count.
  plane.AddComponent<engine::Body2D>();
  plane.AddComponent<engine::PolygonShape2D>().SetPath({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  crate.AddComponent<engine::PolygonShape2D>().SetPath({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  Frames(60);
  EXPECT_TRUE(Exists("crate"));

  touch.OnSolidCollision(rocket);
  Frames(60);
  EXPECT_TRUE(Exists("crate")) << "another tag";

  touch.OnSolidCollision(plane);
  Frames(29);
  EXPECT_TRUE(Exists("crate"));
  Frames(2);
  EXPECT_FALSE(Exists("crate"));
}

TEST_F(EffectsTest, TouchDestroyWithoutATagNeverRemoves) {
  engine::GameObject& crate = world.CreateObject("crate");
  auto& touch = crate.AddComponent<session::TouchDestroy>();
  engine::GameObject& untagged = world.CreateObject("thing");
  touch.OnSolidCollision(untagged);
  Frames(120);
  EXPECT_TRUE(Exists("crate"));
}

}  // namespace
