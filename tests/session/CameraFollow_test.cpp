// The main camera's hard lock on the plane, and the overlay camera on top.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "config/GameData.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "session/CameraFollow.h"
#include "session/CameraOnTop.h"

namespace {

// Runs the two camera components in a small world, one frame at a time, and reads the camera's
// position, depth and clear mode after each step. The game data is shared by the whole process, so
// it is unloaded both before and after each test, and a movement flag set in one can't reach the
// next. Each test builds its cameras first and then hangs the component under test on one of them.
class CameraRigTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    config::GameData::Unload();
  }
  void TearDown() override { config::GameData::Unload(); }
  engine::Camera& MakeCamera(const char* name, float depth) {
    world.BeginBatch();
    auto& cam = world.CreateObject(name).AddComponent<engine::Camera>();
    // Set before the batch ends, so that whatever the world does at that point finds the depth in
    // place.
    cam.depth = depth;
    world.EndBatch();
    return cam;
  }
};

TEST_F(CameraRigTest, FollowsOneUnitBelowThePlaneOnlyWhileTheWorldMoves) {
  engine::GameObject& plane = world.CreateObject("plane");
  plane.transform().localPosition = {2.0f, 5.0f, 95.0f};
  engine::Camera& cam = MakeCamera("main", 0.0f);
  cam.transform().localPosition = {0.0f, -1.0f, -10.0f};
  cam.gameObject().AddComponent<session::CameraFollow>().targetToFollow = &plane;

  config::GameData::Instance().isMovement = false;
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(cam.transform().position(), glm::vec3(0.0f, -1.0f, -10.0f)) << "frozen before the first session";

  config::GameData::Instance().isMovement = true;
  world.Frame(1.0f / 60.0f);
  // Only x and y come from the plane, with y one lower: (2, 5) gives (2, 4). The camera keeps its
  // own z of -10 and doesn't take the plane's 95.
  EXPECT_EQ(cam.transform().position(), glm::vec3(2.0f, 4.0f, -10.0f));
  plane.transform().localPosition = {-7.0f, 30.0f, 95.0f};
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(cam.transform().position(), glm::vec3(-7.0f, 29.0f, -10.0f));

  config::GameData::Instance().isMovement = false;
  plane.transform().localPosition = {100.0f, 100.0f, 95.0f};
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(cam.transform().position(), glm::vec3(-7.0f, 29.0f, -10.0f));
}

TEST_F(CameraRigTest, TheOverlayGoesOnTopOnceAndClearsOnlyDepthOverOthers) {
  engine::Camera& main = MakeCamera("main", 3.0f);
  engine::Camera& ui = MakeCamera("ui", 0.0f);
  ui.gameObject().AddComponent<session::CameraOnTop>();
  world.Frame(1.0f / 60.0f);
  // One above the deepest other camera: 3 + 1.
  EXPECT_FLOAT_EQ(ui.depth, 4.0f);
  EXPECT_EQ(ui.backgroundColor, engine::Color::Black());
  EXPECT_EQ(ui.clearFlags, engine::Camera::ClearMode::DepthOnly);

  // A deeper camera added later does not lift the overlay again.
  MakeCamera("late", 10.0f);
  // Were the depth worked out afresh each frame, the new camera would lift the overlay to 11.
  world.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(ui.depth, 4.0f);

  // Alone, it clears to its (black) background.
  for (auto* other : engine::Camera::AllCameras(world))
    if (other != &ui) other->SetEnabled(false);
  (void)main;
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(ui.clearFlags, engine::Camera::ClearMode::SolidColor);
}

}  // namespace
