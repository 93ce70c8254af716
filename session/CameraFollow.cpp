#include "session/CameraFollow.h"

#include "config/GameData.h"

namespace session {

void CameraFollow::OnFrame() {
  if (config::GameData::Instance().isMovement) Snap();
}

void CameraFollow::Snap() {
  if (!targetToFollow) return;
  glm::vec3 target = targetToFollow->transform().position();
  transform().SetPosition({target.x, target.y - 1.0f, -10.0f});
}

}  // namespace session
