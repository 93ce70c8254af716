// Counting the enabled cameras: only those on objects shown in the hierarchy.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/Camera.h"
#include "engine/World.h"

namespace {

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
  EXPECT_EQ(engine::Camera::EnabledCount(world), 0u);
  root.SetActive(true);
  EXPECT_EQ(engine::Camera::EnabledCount(world), 2u);
}

}  // namespace
