#pragma once
// Draws a sprite centred on its object, with the object's full 3-D transform
// projected (a plane rolled about its nose looks narrower). The picture is
// rasterised once at its drawn size (`size` in world units at the camera's
// pixels per unit); scaling the object stretches that picture.

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Drawable.h"
#include "engine/Resources.h"

namespace engine {

class SpriteRenderer final : public Drawable {
 public:
  Sprite sprite;
  glm::vec2 size{1.0f, 1.0f};  // world units at scale 1
  Color color;                 // multiplies the picture
};

}  // namespace engine
