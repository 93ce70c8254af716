/*
 * Lifts its camera's depth once at the start, then sets the clear mode each frame from a cached
 * count of enabled cameras.
 */
#include "session/CameraOnTop.h"

#include <algorithm>

#include "engine/World.h"

namespace session {

void CameraOnTop::OnStart() {
  uiCam = gameObject().GetComponent<engine::Camera>();
  float deepest = uiCam->depth;
  for (engine::Camera* camera : engine::Camera::AllCameras(world())) deepest = std::max(deepest, camera->depth);
  // Own depth 1, others at 0 and 3: this becomes 4.
  uiCam->depth = deepest + 1.0f;
  uiCam->backgroundColor = engine::Color::Black();
}

void CameraOnTop::OnFrame() {
  // Empty until the first count, so the first frame always counts.
  if (countedAt != world().SceneChanges()) {
    alone = engine::Camera::EnabledCount(world()) == 1;
    countedAt = world().SceneChanges();
  }
  uiCam->clearFlags = alone ? engine::Camera::ClearMode::SolidColor : engine::Camera::ClearMode::DepthOnly;
}

}  // namespace session
