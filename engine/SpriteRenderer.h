#pragma once
// Draws a sprite centred on its object, with the object's full 3-D transform
// projected (a plane rolled about its nose looks narrower).

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace engine {

class SpriteRenderer final : public Component {
 public:
  Sprite sprite;
  glm::vec2 size{1.0f, 1.0f};  // world units at scale 1
  Color color;
  int sortingOrder = 0;        // higher draws later (on top)
};

}  // namespace engine
