#include "session/CameraFollow.h"

#include <algorithm>

#include "config/GameConstants.h"
#include "config/GameData.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"

namespace session {

void CameraFollow::OnFrame() {
  if (config::GameData::Instance().isMovement) Snap();
}

void CameraFollow::Snap() {
  if (!targetToFollow) return;
  const config::GameData& data = config::GameData::Instance();
  glm::vec3 target = targetToFollow->transform().position();
  transform().SetPosition({target.x, target.y - 1.0f, -10.0f});
  Widen(data);
}

void CameraFollow::Widen(const config::GameData& data) {
  auto* camera = gameObject().GetComponent<engine::Camera>();
  if (!camera) return;
  if (designSize <= 0.0f) designSize = camera->orthographicSize;
  const config::CameraViewData& view = data.cameraView;
  float scale = 1.0f;
  if (view.widen > 0.0f && !data.planeData.empty()) {
    // A faster plane covers more ground a second: it sees further to match.
    float faster = config::GameConstants::GetPlayerSpeed() - data.planeData.front().playerSpeed;
    scale = view.widen * std::max(0.5f, 1.0f + view.widenPerSpeed * faster);
  }
  camera->orthographicSize = designSize * scale;
  // The background rides under the camera at the view's size: it grows with
  // the view, its tiles kept at their size.
  for (engine::Transform* child : transform().Children()) {
    auto* quad = child->gameObject().GetComponent<engine::MeshRenderer>();
    if (!quad) continue;
    if (!background) {
      background = quad;
      backgroundScale = child->localScale;
      tileScale = quad->drawnMaterial().mainTextureScale;
    }
    if (quad != background.get()) continue;
    child->localScale = {backgroundScale.x * scale, backgroundScale.y * scale, backgroundScale.z};
    quad->material()->mainTextureScale = tileScale * scale;
  }
}

}  // namespace session
