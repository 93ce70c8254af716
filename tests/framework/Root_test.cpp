// The framework's plain bases: the pool hands back what was stored, newest
// first and reset, and makes fresh objects once it is empty; the manager
// and zone bases build and register in a scene like any other component.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "framework/Root.h"

namespace {

using Root = WorldFixture;

TEST_F(Root, ThePoolHandsBackTheNewestStoredObjectResetAndMakesFreshOnesWhenEmpty) {
  int made = 0;
  int reset = 0;
  framework::ObjectPool<std::string> pool(
      4, [&](std::string& s) { ++reset; s += "+reset"; }, [&](std::string& s) { ++made; s = "fresh"; });
  EXPECT_EQ(pool.New(), "fresh");
  pool.Store("a");
  pool.Store("b");
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.New(), "b+reset");
  EXPECT_EQ(pool.New(), "a+reset");
  EXPECT_EQ(pool.New(), "fresh");
  EXPECT_EQ(made, 2);
  EXPECT_EQ(reset, 2);

  framework::ObjectPool<int> bare(-3, nullptr, nullptr);
  EXPECT_EQ(bare.New(), 0) << "a negative buffer size and no actions are allowed";
}

TEST_F(Root, EventsReachEveryListenerAndTheBasesLiveInAScene) {
  framework::GameEvents<int> events;
  std::vector<int> heard;
  events.AddListener([&](int v) { heard.push_back(v); });
  events.AddListener([&](int v) { heard.push_back(-v); });
  events.Invoke(3);
  EXPECT_EQ(heard, (std::vector<int>{3, -3}));

  engine::GameObject& object = world.CreateObject("Environment");
  object.AddComponent<framework::EnvironmentZone>();
  auto& manager = object.AddComponent<framework::EnvironmentManager>();
  object.AddComponent<framework::BZoneGroup>();
  world.Frame(1.0f / 60);
  EXPECT_EQ(framework::EnvironmentManager::Instance(), &manager);
  EXPECT_NE(manager.mZone(), nullptr);
}

}  // namespace
