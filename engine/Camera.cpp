#include "engine/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Screen.h"
#include "engine/World.h"

namespace engine {

float Camera::UnitsPerPixel() const { return 2.0f * orthographicSize / static_cast<float>(Screen::height); }

glm::mat4 Camera::WorldToScreenMatrix() const {
  // The camera's own scale does not change what it sees: only its position
  // and rotation place the view.
  const Transform& t = transform();
  glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  glm::mat4 worldToCamera = glm::inverse(cameraToWorld);
  float ppu = 1.0f / UnitsPerPixel();
  glm::mat4 toScreen = glm::translate(glm::mat4(1.0f), glm::vec3(Screen::width * 0.5f, Screen::height * 0.5f, 0.0f)) *
                       glm::scale(glm::mat4(1.0f), glm::vec3(ppu, ppu, 1.0f));
  return toScreen * worldToCamera;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToScreenMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return glm::vec3(glm::inverse(WorldToScreenMatrix()) * glm::vec4(screen, 1.0f));
}

Camera* Camera::main() {
  if (!World::HasCurrent()) return nullptr;
  // Many actors ask every frame; the answer is kept while it still holds
  // (same world, still the main camera, enabled and shown).
  static Ref<Camera> cached;
  static const World* cachedWorld = nullptr;
  World& world = World::Current();
  if (Camera* camera = cached.get();
      camera && cachedWorld == &world && camera->isMain && camera->enabled() && camera->gameObject().activeInHierarchy())
    return camera;
  cached.reset();
  for (Camera* camera : world.FindComponents<Camera>())
    if (camera->isMain && camera->enabled()) {
      cached = camera;
      cachedWorld = &world;
      return camera;
    }
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras(const World& world) {
  std::vector<Camera*> cameras;
  AllCameras(world, cameras);
  return cameras;
}

void Camera::AllCameras(const World& world, std::vector<Camera*>& into) {
  into.clear();
  for (const auto& o : world.Objects())
    if (o->activeInHierarchy())
      o->ForEachComponent<Camera>([&](Camera& camera) {
        if (camera.enabled()) into.push_back(&camera);
      });
  // In draw order, equal depths in the order they were made. An insertion
  // sort: there are a few cameras, and std::stable_sort would take a buffer
  // from the heap every frame.
  for (std::size_t i = 1; i < into.size(); ++i)
    for (std::size_t j = i; j > 0 && into[j]->depth < into[j - 1]->depth; --j) std::swap(into[j], into[j - 1]);
}

namespace {

// The enabled cameras in an object's tree, passing over hidden branches whole
// (the screens not shown hold most of the scene's objects).
std::size_t CountShown(const GameObject& object) {
  if (!object.activeSelf()) return 0;
  std::size_t count = 0;
  object.ForEachComponent<Camera>([&](const Camera& camera) { count += camera.enabled(); });
  for (const Transform* child : object.transform().Children()) count += CountShown(child->gameObject());
  return count;
}

}  // namespace

std::size_t Camera::EnabledCount(const World& world) {
  std::size_t count = 0;
  for (const auto& o : world.Objects())
    if (!o->transform().parent()) count += CountShown(*o);
  return count;
}

}  // namespace engine
