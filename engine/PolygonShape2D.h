#pragma once
// A collider whose shape is traced from the sprite on the same object: the
// sprite's picture is rasterised at the size it is drawn (100 pixels to the
// world unit), its alpha outline is traced, simplified and cut into convex
// pieces (see Outline.h). Traced shapes are kept per picture and size, so a
// hundred rockets trace their outline once. The shape is taken when the
// collider is created; give a plane a new sprite and a fresh collider to
// change it.

#include <vector>

#include <glm/glm.hpp>

#include "engine/Shape2D.h"

namespace engine {

class PolygonShape2D final : public Shape2D {
 public:
  // An outline of its own instead of the sprite's (object-local world
  // units, either orientation, may be concave); cut into pieces at once.
  void SetPath(const std::vector<glm::vec2>& outline);
  // Traces the sprite renderer on the same object again. No sprite (or a
  // picture that cannot be read, which is logged) leaves no pieces.
  void TraceSprite();

  void OnCreate() override;

 private:
  bool hasOwnPath = false;
};

}  // namespace engine
