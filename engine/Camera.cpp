#include "engine/Camera.h"

#include "engine/Screen.h"
#include "engine/World.h"

namespace engine {

float Camera::UnitsPerPixel() const { return 2.0f * orthographicSize / static_cast<float>(Screen::height); }

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 local = transform().InverseTransformPoint(world);
  // The camera's own scale does not change what it sees.
  local *= transform().lossyScale();
  float ppu = 1.0f / UnitsPerPixel();
  return {local.x * ppu + Screen::width * 0.5f, local.y * ppu + Screen::height * 0.5f, local.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  float upp = UnitsPerPixel();
  glm::vec3 local((screen.x - Screen::width * 0.5f) * upp, (screen.y - Screen::height * 0.5f) * upp, screen.z);
  local /= transform().lossyScale();
  return transform().TransformPoint(local);
}

Camera* Camera::main() {
  if (!World::HasCurrent()) return nullptr;
  for (Camera* camera : World::Current().FindComponents<Camera>())
    if (camera->isMain && camera->enabled()) return camera;
  return nullptr;
}

}  // namespace engine
