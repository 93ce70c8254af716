/*
 * Turns the current rotation into a drift velocity and never writes the rotation back. With pValue
 * 2, rValue 90 and an angle of 45, k is 1.
 */
#include "framework/SyncRotationPosition.h"

#include <algorithm>

#include "engine/World.h"

namespace framework {

void SyncRotationPosition::OnLateFrame() {
  glm::vec3 euler = transform().eulerAngles();
  float angle = rDirection.x == 1.0f   ? euler.x
                : rDirection.y == 1.0f ? euler.y
                : rDirection.z == 1.0f ? euler.z
                                       : 0.0f;
  float k = rValue != 0.0f ? pValue / rValue * angle : 0.0f;
  glm::vec3 step = pDirection + glm::vec3(k);
  // A frame longer than a second moves the object by one second's worth at most.
  float dt = std::clamp(world().time().deltaTime, 0.0f, 1.0f);
  transform().SetPosition(transform().position() + step * dt);
}

}  // namespace framework
