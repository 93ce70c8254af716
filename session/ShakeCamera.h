#pragma once
// Shakes its object's position or rotation for a few frames on request,
// with an intensity that decays every frame. The object keeps its last
// shaken pose when the shake ends.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace session {

class ShakeCamera final : public engine::Component {
 public:
  bool shakePosition = false;
  bool shakeRotation = false;
  float shakeDecay = 0.02f;
  float shakeIntensity = 0.12f;
  glm::vec3 OriginalPos{0.0f};
  glm::quat OriginalRot{1.0f, 0.0f, 0.0f, 0.0f};
  bool isShakeRunning = false;

  // Starts a shake of the position (true) or the rotation (false); refused
  // with a warning while one runs.
  void init(bool shakePosition);
  engine::Routine process();
};

}  // namespace session
