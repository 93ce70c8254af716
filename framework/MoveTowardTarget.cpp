#include "framework/MoveTowardTarget.h"

#include <cmath>
#include <limits>

#include "engine/World.h"

namespace framework {

MoveTowardTarget::MoveTowardTarget() { SetEnabled(false); }

void MoveTowardTarget::updateTarget(const glm::vec3& goal, float time) {
  SetEnabled(true);
  target = goal;
  // A non-positive time would divide by zero (and 0 / 0 would leave the
  // object at NaN); it is read as an immediate move instead.
  speed = time > 0 ? (1.0f / time) * glm::distance(transform().position(), target)
                   : std::numeric_limits<float>::infinity();
}

void MoveTowardTarget::OnLateFrame() {
  glm::vec3 position = transform().position();
  glm::vec3 toTarget = target - position;
  float distance = glm::length(toTarget);
  float step = speed * world().time().deltaTime;
  bool arrives = distance == 0.0f || std::isinf(speed) || distance <= step;
  position = arrives ? target : position + toTarget / distance * step;
  transform().SetPosition(position);
  if (glm::distance(position, target) <= 0.01f) SetEnabled(false);
}

}  // namespace framework
