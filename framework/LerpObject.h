#pragma once
// Moves its object along world z towards a goal depth, then reports after a
// delay. Only z counts: x and y are left as they are. The object stops once
// it is within PATH_PRECISION of the goal depth (it does not snap onto it),
// waits `delay` seconds of game time, switches itself off and calls
// onComplete. Idle (switched off) until lerp or setTarget; hiding the object
// switches it off, so showing it again does not resume the move.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <functional>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace framework {

class LerpObject final : public engine::Component {
 public:
  static constexpr float PATH_PRECISION = 1.0f;

  glm::vec3 target{0.0f};
  std::function<void()> onComplete;
  // The z of the last relative move; its sign is the direction of travel.
  float value = 0.0f;
  float timeCount = 0.0f;
  float delay = 0.0f;
  float speed = 1.0f;

  LerpObject();

  // A move relative to where the object is now.
  void lerp(const glm::vec3& value, float delay, std::function<void()> onComplete);
  // A move to an absolute goal; the direction stays the last lerp's.
  void setTarget(const glm::vec3& target, float delay, std::function<void()> onComplete);

  void OnLateFrame() override;
  void OnHidden() override;
};

}  // namespace framework
