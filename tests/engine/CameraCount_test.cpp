// Counting the enabled cameras: only those on objects shown in the hierarchy.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "WorldFixture.h"
#include "engine/Camera.h"
#include "engine/World.h"

namespace {

// Builds small hierarchies and checks Camera::EnabledCount as objects are hidden, shown, moved and
// destroyed. A camera counts when it is enabled and its object and all the ancestors are active.
// The second test checks world.SceneChanges, which must differ after each change that could alter
// such a count and stand still over an idle frame.
class CameraCountTest : public WorldFixture {};

TEST_F(CameraCountTest, CountsEnabledCamerasWhoseWholeBranchIsShown) {
  engine::GameObject& root = world.CreateObject("root");
  root.AddComponent<engine::Camera>();
  engine::GameObject& panel = world.CreateObject("panel", &root.transform());
  engine::GameObject& deep = world.CreateObject("deep", &panel.transform());
  deep.AddComponent<engine::Camera>();
  engine::GameObject& other = world.CreateObject("other");
  engine::Camera& off = other.AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::EnabledCount(world), 3u);

  off.SetEnabled(false);
  EXPECT_EQ(engine::Camera::EnabledCount(world), 2u);
  panel.SetActive(false);  // hides the camera two levels down
  EXPECT_EQ(engine::Camera::EnabledCount(world), 1u);
  root.SetActive(false);
  panel.SetActive(true);
  // The panel is active again, but its inactive root still hides the deep camera, and the third
  // one is disabled.
  EXPECT_EQ(engine::Camera::EnabledCount(world), 0u);
  root.SetActive(true);
  EXPECT_EQ(engine::Camera::EnabledCount(world), 2u);
}

TEST_F(CameraCountTest, TheScenesChangeCountMovesWithEverythingTheCountReads) {
  // What is worked out from the shown objects and components (the camera
  // count among them) is kept while this count stands still.
  engine::GameObject& root = world.CreateObject("root");
  engine::GameObject& child = world.CreateObject("child", &root.transform());
  engine::Camera& camera = child.AddComponent<engine::Camera>();
  engine::GameObject& other = world.CreateObject("other");
  // The order matters, as each entry acts on what the earlier ones left. "moved" takes the child
  // out of root, so its camera survives "removed" and makes up the final 2 with the one from
  // "attached".
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"hidden", [&] { root.SetActive(false); }},
      {"shown", [&] { root.SetActive(true); }},
      {"disabled", [&] { camera.SetEnabled(false); }},
      {"enabled", [&] { camera.SetEnabled(true); }},
      {"moved", [&] { child.transform().SetParent(&other.transform()); }},
      {"made", [&] { world.CreateObject("new"); }},
      {"attached", [&] { other.AddComponent<engine::Camera>(); }},
      {"removed", [&] { world.DestroyNow(root); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const std::uint64_t before = world.SceneChanges();
    change();
    // Only a difference is asked for, since one change may move the count by more than one.
    EXPECT_NE(world.SceneChanges(), before);
  }
  const std::uint64_t still = world.SceneChanges();
  world.Frame(0.02f);
  EXPECT_EQ(world.SceneChanges(), still) << "a frame that changes nothing";
  EXPECT_EQ(engine::Camera::EnabledCount(world), 2u);
}

}  // namespace
