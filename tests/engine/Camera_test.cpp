// The orthographic projection to the logical screen, and the cameras' order.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/Camera.h"
#include "engine/MathUtil.h"
#include "engine/World.h"

namespace {

using engine::Camera;

class CameraTest : public WorldFixture {
 protected:
  Camera& Make(const char* name, glm::vec3 at) {
    engine::GameObject& o = world.CreateObject(name);
    o.transform().localPosition = at;
    return o.AddComponent<Camera>();
  }
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(CameraTest, TheGameCameraPutsThePlaneAboveTheMiddle) {
  // The main camera sits 1 unit below the plane at z = -10, 6.4 units of
  // half-height: 100 logical pixels to the unit.
  Camera& cam = Make("main", {3.0f, 4.0f - 1.0f, -10.0f});
  EXPECT_FLOAT_EQ(cam.UnitsPerPixel(), 0.01f);
  ExpectNear(cam.WorldToScreenPoint({3.0f, 4.0f, 95.0f}), {360.0f, 740.0f, 105.0f});
  ExpectNear(cam.WorldToScreenPoint({4.5f, 2.0f, 0.0f}), {510.0f, 540.0f, 10.0f});
  ExpectNear(cam.ScreenToWorldPoint({510.0f, 540.0f, 10.0f}), {4.5f, 2.0f, 0.0f});
}

TEST_F(CameraTest, RotationTurnsTheViewAndScaleDoesNot) {
  Camera& cam = Make("turned", {0.0f, 0.0f, -10.0f});
  cam.transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
  cam.transform().localScale = {3.0f, 3.0f, 3.0f};
  // The camera's right is world up: a point above it shows to the right.
  ExpectNear(cam.WorldToScreenPoint({0.0f, 1.0f, 0.0f}), {460.0f, 640.0f, 10.0f});
  cam.orthographicSize = 3.2f;
  ExpectNear(cam.WorldToScreenPoint({-1.0f, 0.0f, 0.0f}), {360.0f, 840.0f, 10.0f});
  glm::vec3 back = cam.ScreenToWorldPoint(cam.WorldToScreenPoint({1.25f, -2.5f, 7.0f}));
  ExpectNear(back, {1.25f, -2.5f, 7.0f});
}

TEST_F(CameraTest, CamerasDrawByDepthThenByMakingOrder) {
  Camera& a = Make("a", {});
  Camera& b = Make("b", {});
  Camera& c = Make("c", {});
  a.depth = 2;
  b.depth = -1;
  c.depth = 2;
  Camera& off = Make("off", {});
  off.SetEnabled(false);
  auto order = Camera::AllCameras(world);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], &b);
  EXPECT_EQ(order[1], &a);
  EXPECT_EQ(order[2], &c);
  EXPECT_TRUE(a.DrawsLayer(0));
  a.cullingMask = Camera::LayerMask(Camera::UiLayer);
  EXPECT_FALSE(a.DrawsLayer(0));
  EXPECT_TRUE(a.DrawsLayer(Camera::UiLayer));
}

}  // namespace
