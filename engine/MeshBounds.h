#pragma once
// World-space bounding boxes of what the cameras draw, and the test whether
// a box lies in a camera's view. A textured quad and a sprite are flat
// rectangles in their object's local x-y plane; their box holds the four
// corners after the object's full transform.

#include <optional>

#include <glm/glm.hpp>

namespace engine {

class Camera;
class Drawable;

// An axis-aligned box.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size

  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
  bool Intersects(const Bounds& other) const;
  static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);
};

// The world box of a quad or a sprite; nothing for a drawable without a
// fixed shape (a particle system).
std::optional<Bounds> WorldBounds(const Drawable& drawable);

// Whether the world box meets the camera's view volume: its screen
// rectangle between its near and far planes. Touching counts.
bool IsInView(const Bounds& bounds, const Camera& camera);

}  // namespace engine
