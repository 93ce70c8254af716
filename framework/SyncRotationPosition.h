#pragma once
// Drifts its object in proportion to its own rotation: each late frame it
// moves by (pDirection + k on every axis) × frame time, where
// k = pValue / rValue × the world Euler angle (degrees, 0 to 360) about the
// axis rDirection picks (the first of x, y, z whose component is exactly 1).
// An rValue of 0 couples nothing (k = 0) instead of dividing by zero.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace framework {

class SyncRotationPosition final : public engine::Component {
 public:
  float rValue = 0.0f;
  float pValue = 0.0f;
  glm::vec3 rDirection{0.0f};
  glm::vec3 pDirection{0.0f};

  void OnLateFrame() override;
};

}  // namespace framework
