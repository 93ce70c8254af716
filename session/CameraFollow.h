#pragma once
// On the main camera: keeps the plane in view while the world moves, a hard
// lock with no smoothing. The view's centre sits 1 unit below the plane, so
// the plane stays a little above the middle of the screen.

#include "engine/Object.h"

namespace session {

class CameraFollow final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> targetToFollow;

  void OnFrame() override;
  // Straight to the plane, moving or not: a flight starts with the view
  // where the plane starts, not where the last flight ended.
  void Snap();
};

}  // namespace session
