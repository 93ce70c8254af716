// Bodies, colliders and the trigger contacts of the 2-D physics world.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/Physics2D.h"
#include "engine/PolygonShape2D.h"
#include "engine/Body2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"

namespace {

using engine::GameObject;
using engine::PolygonShape2D;
using engine::Body2D;

constexpr float step = engine::Time::fixedDeltaTime;

// Notes every fixed-step handler and every contact, in order, so a test can
// tell whether a contact came after the step it began in.
class Journal final : public engine::Component {
 public:
  explicit Journal(std::vector<std::string>& journal) : log(journal) {}
  void OnFixedStep() override { log.push_back(gameObject().name + ":step" + std::to_string(StepNumber())); }
  void OnTriggerContact(GameObject& other) override {
    log.push_back(gameObject().name + ":touch " + other.name + "@" + std::to_string(StepNumber()));
  }
  long long StepNumber() const { return world().time().fixedStepCount; }
  std::vector<std::string>& log;
};

class Physics2DTest : public WorldFixture {
 protected:

  // A square trigger of side `size` centred on a new object at (x, y), with
  // a body unless `withBody` is false.
  GameObject& Square(const std::string& name, float x, float y, bool withBody = true, float size = 1.0f) {
    GameObject& o = world.CreateObject(name);
    o.transform().localPosition = {x, y, 0.0f};
    if (withBody) o.AddComponent<Body2D>();
    float h = size * 0.5f;
    o.AddComponent<PolygonShape2D>().SetPath({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
    o.AddComponent<Journal>(log);
    return o;
  }

  std::vector<std::string> Touches() const {
    std::vector<std::string> out;
    for (const auto& line : log)
      if (line.find(":touch") != std::string::npos) out.push_back(line);
    return out;
  }

  // One frame holding exactly one fixed step.
  void Step() { world.Frame(step); }

  std::vector<std::string> log;
};

TEST_F(Physics2DTest, EnterIsReportedOnceToBothAfterTheStep) {
  Square("a", 0.0f, 0.0f);
  GameObject& b = Square("b", 10.0f, 0.0f);
  Step();
  log.clear();
  b.transform().localPosition = {0.5f, 0.0f, 0.0f};
  Step();
  // Both objects hear of it, in the step it began, after that step's
  // fixed handlers (which run before the physics step).
  ASSERT_EQ(log.size(), 4u);
  std::vector<std::string> steps(log.begin(), log.begin() + 2);
  std::vector<std::string> touches(log.begin() + 2, log.end());
  std::sort(touches.begin(), touches.end());
  EXPECT_EQ(steps, (std::vector<std::string>{"a:step2", "b:step2"}));
  EXPECT_EQ(touches, (std::vector<std::string>{"a:touch b@2", "b:touch a@2"}));
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(Touches().size(), 2u) << "still touching is not a new contact";
}

TEST_F(Physics2DTest, ManyPiecesStillMakeOneContactAndLeavingAllowsANewOne) {
  // An L of two pieces against a plus of several: one contact per pair.
  GameObject& l = world.CreateObject("l");
  l.AddComponent<Body2D>();
  l.AddComponent<PolygonShape2D>().SetPath({{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}});
  l.AddComponent<Journal>(log);
  GameObject& plus = Square("plus", 0.25f, 0.25f, true, 1.2f);
  ASSERT_GE(l.GetComponent<PolygonShape2D>()->pieces().size(), 2u);
  Step();
  EXPECT_EQ(Touches().size(), 2u);

  plus.transform().localPosition = {10.0f, 0.0f, 0.0f};
  Step();
  EXPECT_EQ(world.physics().TouchingPairCount(), 0);
  plus.transform().localPosition = {0.25f, 0.25f, 0.0f};
  Step();
  EXPECT_EQ(Touches().size(), 4u) << "coming back is a new contact";
}

TEST_F(Physics2DTest, ADisabledColliderReportsNothingUntilEnabled) {
  Square("a", 0.0f, 0.0f);
  GameObject& b = Square("b", 0.5f, 0.0f);
  auto* collider = b.GetComponent<PolygonShape2D>();
  collider->SetEnabled(false);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(Touches().empty());
  EXPECT_FALSE(collider->inPhysics());

  collider->SetEnabled(true);
  Step();
  EXPECT_EQ(Touches().size(), 2u) << "switched on inside the other: a contact";

  // Off while touching and on again: the contact ends and begins anew.
  collider->SetEnabled(false);
  Step();
  collider->SetEnabled(true);
  Step();
  EXPECT_EQ(Touches().size(), 4u);
}

TEST_F(Physics2DTest, AColliderRemovedAtOnceStopsReportingAndAFreshOneStartsAgain) {
  Square("a", 0.0f, 0.0f);
  GameObject& b = Square("b", 0.5f, 0.0f);
  Step();
  ASSERT_EQ(Touches().size(), 2u);
  ASSERT_EQ(world.physics().TouchingPairCount(), 1);

  b.RemoveComponentNow(*b.GetComponent<PolygonShape2D>());
  EXPECT_EQ(world.physics().TouchingPairCount(), 0) << "its pieces leave the physics world at once";
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Touches().size(), 2u);

  b.AddComponent<PolygonShape2D>().SetPath({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
  Step();
  EXPECT_EQ(Touches().size(), 4u);
}

TEST_F(Physics2DTest, MovePositionTakesEffectAtTheNextStep) {
  GameObject& mover = Square("mover", 0.0f, 0.0f);
  Square("target", 5.0f, 0.0f, false);
  auto* body = mover.GetComponent<Body2D>();
  Step();
  body->MovePosition({5.0f, 0.25f});
  EXPECT_EQ(mover.transform().position(), glm::vec3(0.0f, 0.0f, 0.0f)) << "nothing moves before the step";
  EXPECT_EQ(body->position(), glm::vec2(0.0f, 0.0f));
  Step();
  EXPECT_EQ(mover.transform().position(), glm::vec3(5.0f, 0.25f, 0.0f));
  EXPECT_EQ(body->position(), glm::vec2(5.0f, 0.25f));
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 2u) << "the contact at the new place is found in that same step";
  EXPECT_NE(touches[0].find("@2"), std::string::npos);
}

TEST_F(Physics2DTest, VelocityMovesTheBodyAndTheTransformFollows) {
  GameObject& o = Square("o", 0.0f, 0.0f);
  o.transform().localPosition.z = 95.0f;
  auto* body = o.GetComponent<Body2D>();
  body->velocity = {1.0f, -2.0f};
  for (int i = 0; i < 50; ++i) Step();
  glm::vec3 p = o.transform().position();
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.y, -2.0f, 1e-4f);
  EXPECT_EQ(p.z, 95.0f) << "z is the scene's, not the physics world's";
  EXPECT_EQ(body->velocity, glm::vec2(1.0f, -2.0f));
}

TEST_F(Physics2DTest, AnInterpolatingBodyMovesEveryFrameAndKeepsGameMoves) {
  // 60 frames a second over 50 steps a second: one frame in six has no
  // step, yet the body's object moves in every frame.
  GameObject& o = Square("o", 0.0f, 0.0f);
  auto* body = o.GetComponent<Body2D>();
  body->interpolation = Body2D::Interpolation::Interpolate;
  body->velocity = {3.0f, 0.0f};
  world.Frame(1.0f / 60.0f);
  float last = o.transform().position().x;
  for (int i = 0; i < 60; ++i) {
    world.Frame(1.0f / 60.0f);
    float x = o.transform().position().x;
    EXPECT_NEAR(x - last, 3.0f / 60.0f, 0.012f) << "frame " << i;
    last = x;
  }
  EXPECT_LE(last, body->position().x) << "it shows where it was, at most one step behind";
  EXPECT_GE(last, body->position().x - 3.0f * step - 1e-4f);

  // Put somewhere by game code, it stays there; the next step takes it on.
  o.transform().localPosition = {100.0f, 0.0f, 0.0f};
  world.Frame(1.0f / 60.0f);
  EXPECT_GE(o.transform().position().x, 100.0f);
  EXPECT_LT(o.transform().position().x, 100.1f);
}

TEST_F(Physics2DTest, ATransformLeftAloneNeverDrifts) {
  GameObject& o = Square("o", 1.1f, 2.3f);
  o.transform().localPosition.z = 95.0f;
  o.transform().SetLocalEulerAngles({0.0f, 0.0f, 33.3f});
  GameObject& parent = world.CreateObject("parent");
  parent.transform().localPosition = {0.7f, -0.3f, 0.0f};
  parent.transform().SetLocalEulerAngles({0.0f, 0.0f, 71.0f});
  GameObject& child = world.CreateObject("child", &parent.transform());
  child.transform().localPosition = {0.37f, 1.9f, 3.0f};
  child.AddComponent<Body2D>();
  glm::vec3 position = o.transform().localPosition;
  glm::quat rotation = o.transform().localRotation;
  glm::vec3 childPosition = child.transform().localPosition;
  for (int i = 0; i < 200; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_EQ(o.transform().localPosition, position);
  EXPECT_EQ(o.transform().localRotation, rotation);
  EXPECT_EQ(child.transform().localPosition, childPosition);
}

TEST_F(Physics2DTest, GameCodeMovingTheTransformPlacesTheBody) {
  GameObject& o = Square("o", 0.0f, 0.0f);
  Square("far", 20.0f, 0.0f, false);
  Step();
  o.transform().localPosition = {20.0f, 0.0f, 0.0f};
  o.transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
  Step();
  auto* body = o.GetComponent<Body2D>();
  EXPECT_EQ(body->position(), glm::vec2(20.0f, 0.0f));
  EXPECT_NEAR(body->rotation(), 90.0f, 1e-4f);
  EXPECT_EQ(Touches().size(), 2u);
}

TEST_F(Physics2DTest, AnInactiveObjectsBodyIsSwitchedOff) {
  Square("a", 0.0f, 0.0f);
  GameObject& b = Square("b", 0.5f, 0.0f);
  b.SetActive(false);
  auto* body = b.GetComponent<Body2D>();
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(Touches().empty());
  EXPECT_FALSE(body->simulated());
  // Moved while away, it comes back where it was put.
  b.transform().localPosition = {0.25f, 0.25f, 0.0f};
  b.SetActive(true);
  Step();
  EXPECT_TRUE(body->simulated());
  EXPECT_EQ(body->position(), glm::vec2(0.25f, 0.25f));
  EXPECT_EQ(Touches().size(), 2u);
}

TEST_F(Physics2DTest, ContactsNameTheObjectThatCarriesTheBody) {
  // A plane: the body on the root, the collider on a child.
  GameObject& plane = world.CreateObject("plane");
  plane.AddComponent<Body2D>();
  plane.AddComponent<Journal>(log);
  GameObject& hull = world.CreateObject("hull", &plane.transform());
  hull.transform().localPosition = {0.2f, 0.0f, 0.0f};
  hull.AddComponent<PolygonShape2D>().SetPath({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
  hull.AddComponent<Journal>(log);
  // A coin: a collider and no body at all.
  Square("coin", 0.8f, 0.0f, false, 0.5f);
  Step();
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 2u);
  std::sort(touches.begin(), touches.end());
  std::vector<std::string> expected{"coin:touch plane@1", "plane:touch coin@1"};
  EXPECT_EQ(touches, expected) << "the hull is not named; its body's object is";
}

TEST_F(Physics2DTest, OnlyTriggersReportAndStaticNeverMeetsStatic) {
  GameObject& a = Square("a", 0.0f, 0.0f);
  GameObject& b = Square("b", 0.5f, 0.0f);
  a.GetComponent<PolygonShape2D>()->isTrigger = false;
  b.GetComponent<PolygonShape2D>()->isTrigger = false;
  Square("c", 10.0f, 0.0f, false);
  Square("d", 10.5f, 0.0f, false);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(Touches().empty());
}

TEST_F(Physics2DTest, ASpriteColliderTakesTheShapeOfThePicture) {
  GameObject& o = world.CreateObject("rocket");
  auto& sprite = o.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = {"art/rocket.svg"};
  sprite.size = {0.4f, 0.8f};
  auto& collider = o.AddComponent<PolygonShape2D>();
  ASSERT_FALSE(collider.pieces().empty());
  glm::vec2 lo(1e9f);
  glm::vec2 hi(-1e9f);
  for (const auto& piece : collider.pieces()) {
    EXPECT_LE(piece.size(), 8u);
    for (glm::vec2 p : piece) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  }
  // Inside the sprite's rectangle, and a rocket is tall and thin.
  EXPECT_GE(lo.x, -0.2f - 1e-4f);
  EXPECT_LE(hi.x, 0.2f + 1e-4f);
  EXPECT_GE(lo.y, -0.4f - 1e-4f);
  EXPECT_LE(hi.y, 0.4f + 1e-4f);
  EXPECT_GT(hi.y - lo.y, 1.5f * (hi.x - lo.x));
}

}  // namespace

// A body that game code turns every frame (a steered plane, a homing rocket)
// and drives along its nose keeps its full speed at any frame rate: turning
// it must not put it back at the lagging place an interpolating body shows.
class TurnedBodyTest : public ::testing::TestWithParam<int> {};

TEST_P(TurnedBodyTest, KeepsItsGroundSpeedWhileTurning) {
  engine::World world;
  world.MakeCurrent();
  GameObject& o = world.CreateObject("plane");
  auto& body = o.AddComponent<Body2D>();
  body.interpolation = Body2D::Interpolation::Interpolate;
  const float speed = 3.4f;
  const float turnRate = 120.0f;  // degrees a second
  const float dt = 1.0f / static_cast<float>(GetParam());
  auto frame = [&] {
    o.transform().SetRotation(engine::RotationZ(turnRate * dt) * o.transform().rotation());
    glm::vec3 up = o.transform().up();
    body.velocity = glm::vec2(up.x, up.y) * speed;
    world.Frame(dt);
  };
  for (int i = 0; i < 10; ++i) frame();
  long long firstStep = world.time().fixedStepCount;
  glm::vec2 last = body.position();
  float path = 0.0f;
  for (int i = 0; i < GetParam() * 3; ++i) {
    frame();
    path += glm::distance(body.position(), last);
    last = body.position();
  }
  float seconds = static_cast<float>(world.time().fixedStepCount - firstStep) * step;
  EXPECT_NEAR(path / seconds, speed, speed * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, TurnedBodyTest, ::testing::Values(30, 50, 60, 90, 120, 144),
                         [](const auto& p) { return std::to_string(p.param) + "fps"; });
