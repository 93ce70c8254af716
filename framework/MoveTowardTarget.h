#pragma once
// Moves its object in a straight line to a world position at a steady speed,
// without overshooting, and switches itself off once it is within 0.01 of
// it (without snapping). Idle until updateTarget.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace framework {

class MoveTowardTarget final : public engine::Component {
 public:
  glm::vec3 target{0.0f};
  float speed = 0.0f;

  MoveTowardTarget();

  // Sets the speed so that the move takes `time` seconds from here. A time of
  // 0 or less means "now": the object arrives on the next late frame.
  void updateTarget(const glm::vec3& target, float time);

  void OnLateFrame() override;
};

}  // namespace framework
