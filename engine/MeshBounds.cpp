/*
 * Boxes flat drawables in world space and tests such boxes against a camera's view. WorldBounds
 * chooses a rectangle size by drawable type and encloses its transformed corners; IsInView carries
 * a box's corners into camera space, encloses them again and intersects the result with the view
 * box. That second enclosing can only widen the shape, so the test leans towards visible.
 */
#include "engine/MeshBounds.h"

#include <algorithm>
#include <array>

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"

namespace engine {
namespace {

template <std::size_t N>
Bounds Enclose(const std::array<glm::vec3, N>& points) {
  glm::vec3 lo = points[0];
  glm::vec3 hi = points[0];
  for (const auto& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

// A unit square turned 45 degrees about z gives a box about 1.41 wide and high.
Bounds FlatRectangle(const Transform& transform, glm::vec2 size) {
  glm::vec2 h = size * 0.5f;
  return Enclose(std::array<glm::vec3, 4>{
      transform.TransformPoint({-h.x, -h.y, 0.0f}), transform.TransformPoint({h.x, -h.y, 0.0f}),
      transform.TransformPoint({h.x, h.y, 0.0f}), transform.TransformPoint({-h.x, h.y, 0.0f})});
}

}  // namespace

bool Bounds::Intersects(const Bounds& other) const {
  glm::vec3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
  // Inclusive comparisons let a flat box with zero depth still overlap.
  return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

std::optional<Bounds> WorldBounds(const Drawable& drawable) {
  if (dynamic_cast<const MeshRenderer*>(&drawable)) return FlatRectangle(drawable.transform(), {1.0f, 1.0f});
  if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&drawable))
    return FlatRectangle(drawable.transform(), sprite->size);
  return std::nullopt;
}

bool IsInView(const Bounds& bounds, const Camera& camera) {
  // Into the camera's own space (its scale does not change what it sees, as
  // in its projection), where the view is an upright box.
  const Transform& eye = camera.transform();
  glm::vec3 lo = bounds.min();
  glm::vec3 hi = bounds.max();
  std::array<glm::vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 takes hi.x, lo.y, hi.z.
    glm::vec3 world((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    // The inverse transform divides by the camera's scale; multiplying restores world units. With
    // scale 2, a point 6 units to the right becomes 3, then 6 again.
    corners[static_cast<std::size_t>(i)] = eye.InverseTransformPoint(world) * eye.lossyScale();
  }
  float halfHeight = camera.orthographicSize;
  float halfWidth = halfHeight * static_cast<float>(Screen::width) / static_cast<float>(Screen::height);
  Bounds view = Bounds::FromMinMax({-halfWidth, -halfHeight, camera.nearClipPlane},
                                   {halfWidth, halfHeight, camera.farClipPlane});
  return Enclose(corners).Intersects(view);
}

}  // namespace engine
