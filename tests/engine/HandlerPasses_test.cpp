// The frame's handler passes skip components that handle nothing in them,
// without changing who runs or in what order; components are found by type.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WorldFixture.h"
#include "engine/World.h"

namespace {

std::vector<std::string>* journal = nullptr;

// Handles the per-frame pass only.
class FrameOnly : public engine::Component {
 public:
  explicit FrameOnly(std::string name) : label(std::move(name)) {}
  void OnFrame() override { journal->push_back(label + ":frame"); }
  std::string label;
};

// Handles the late pass only.
class LateOnly final : public engine::Component {
 public:
  explicit LateOnly(std::string name) : label(std::move(name)) {}
  void OnLateFrame() override { journal->push_back(label + ":late"); }
  std::string label;
};

// Handles neither (a picture, a rectangle).
class Idle final : public engine::Component {};

// A subclass of a frame handler, found by its base's type as well as its own.
class Special final : public FrameOnly {
 public:
  Special() : FrameOnly("special") {}
};

class HandlerPassesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    journal = &events;
  }
  void TearDown() override { journal = nullptr; }
  std::vector<std::string> Frame() {
    events.clear();
    world.Frame(0.02f);
    return events;
  }
  std::vector<std::string> events;
};

TEST_F(HandlerPassesTest, SkippedComponentsLeaveTheOrderAndNewcomersInPlace) {
  engine::GameObject& a = world.CreateObject("a");
  a.AddComponent<FrameOnly>("a");
  engine::GameObject& b = world.CreateObject("b");
  b.AddComponent<Idle>();
  b.AddComponent<LateOnly>("b");
  engine::GameObject& c = world.CreateObject("c");
  c.AddComponent<FrameOnly>("c");
  c.AddComponent<Idle>();
  const std::vector<std::string> steady = {"a:frame", "c:frame", "b:late"};
  EXPECT_EQ(Frame(), steady);
  EXPECT_EQ(Frame(), steady);  // once the idle ones are known and left out

  // A handler joining an object in the middle runs in its place, and one
  // hidden or disabled sits out until it is back.
  b.AddComponent<FrameOnly>("b");
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a:frame", "b:frame", "c:frame", "b:late"}));
  a.SetActive(false);
  c.GetComponent<FrameOnly>()->SetEnabled(false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"b:frame", "b:late"}));
  a.SetActive(true);
  c.GetComponent<FrameOnly>()->SetEnabled(true);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a:frame", "b:frame", "c:frame", "b:late"}));

  // One removed counts until its frame ends, and leaves the others as they were.
  world.Destroy(b);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a:frame", "b:frame", "c:frame", "b:late"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a:frame", "c:frame"}));
}

TEST_F(HandlerPassesTest, ComponentsAreFoundByTheirOwnTypeAndTheirBases) {
  engine::GameObject& o = world.CreateObject("o");
  o.AddComponent<Idle>();
  Special& special = o.AddComponent<Special>();
  EXPECT_EQ(o.GetComponent<Special>(), &special);
  EXPECT_EQ(o.GetComponent<FrameOnly>(), &special);
  EXPECT_EQ(o.GetComponent<const Special>(), &special);
  EXPECT_EQ(o.GetComponent<LateOnly>(), nullptr);
  EXPECT_EQ(o.GetComponents<engine::Component>().size(), 2u);
}

}  // namespace
