#pragma once
// On the main camera: keeps the plane in view while the world moves, a hard
// lock with no smoothing. The view's centre sits 1 unit below the plane, so
// the plane stays a little above the middle of the screen. With the game
// data's camera view, the view is wider than the design's (and wider still
// for a faster plane), so a rocket coming in from the side is seen sooner.

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace config {
class GameData;
}
namespace engine {
class MeshRenderer;
}

namespace session {

class CameraFollow final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> targetToFollow;

  void OnFrame() override;
  // Straight to the plane, moving or not: a flight starts with the view
  // where the plane starts, not where the last flight ended.
  void Snap();

 private:
  void Widen(const config::GameData& data);
  float designSize = 0.0f;  // the scene's own half-height of the view
  // The background quad under the camera, and its size and tiling as the
  // scene made them.
  engine::Ref<engine::MeshRenderer> background;
  glm::vec3 backgroundScale{1.0f};
  glm::vec2 tileScale{1.0f};
};

}  // namespace session
