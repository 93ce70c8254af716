// The frame's handler passes skip components that handle nothing in them,
// without changing who runs or in what order; components are found by type.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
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

// Records its first start.
class Starter final : public engine::Component {
 public:
  void OnStart() override { journal->push_back(gameObject().name + ":start"); }
};

TEST_F(HandlerPassesTest, AWaitingComponentStartsTheFrameItsObjectIsShownHoweverLongItWaited) {
  // Each way a component kept from starting can be let go: its branch shown,
  // its object moved from a hidden branch to a shown one, or the component
  // enabled.
  struct Case {
    const char* name;
    std::function<void(engine::GameObject& hidden, engine::GameObject& shown, engine::GameObject& object)> letGo;
  };
  const Case cases[] = {
      {"branch shown", [](auto& hidden, auto&, auto&) { hidden.SetActive(true); }},
      {"moved", [](auto&, auto& shown, auto& object) { object.transform().SetParent(&shown.transform()); }},
      {"enabled", [](auto&, auto&, auto& object) { object.template GetComponent<Starter>()->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject& hidden = world.CreateObject("hidden");
    engine::GameObject& shown = world.CreateObject("shown");
    engine::GameObject& object = world.CreateObject("waiting", &hidden.transform());
    Starter& starter = object.AddComponent<Starter>();
    hidden.SetActive(false);
    if (std::string(c.name) == "enabled") {
      hidden.SetActive(true);
      starter.SetEnabled(false);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), std::vector<std::string>{});
    c.letGo(hidden, shown, object);
    EXPECT_EQ(Frame(), std::vector<std::string>{"waiting:start"});
    EXPECT_EQ(Frame(), std::vector<std::string>{});
    world.Destroy(hidden);
    world.Destroy(shown);
    Frame();
  }
}

TEST_F(HandlerPassesTest, ObjectsAreFoundByTheTagTheyCarryNow) {
  engine::GameObject& a = world.CreateObject("a");
  engine::GameObject& b = world.CreateObject("b");
  engine::GameObject& c = world.CreateObject("c");
  a.tag = "rocket";
  auto found = [&](std::string_view tag) {
    std::vector<std::string> names;
    for (const engine::GameObject* o : world.FindGameObjectsWithTag(tag)) names.push_back(o->name);
    return names;
  };
  EXPECT_EQ(found("rocket"), std::vector<std::string>{"a"});
  // Tags changed on objects already in the scene, by every way a tag is set.
  c.tag = a.tag;
  b.tag = std::string("rocket");
  a.tag.clear();
  EXPECT_EQ(found("rocket"), (std::vector<std::string>{"b", "c"}));
  b.SetActive(false);
  EXPECT_EQ(found("rocket"), std::vector<std::string>{"c"});
  world.CreateObject("d").tag = "rocket";
  EXPECT_EQ(found("rocket"), (std::vector<std::string>{"c", "d"}));
}

}  // namespace
