#pragma once
// A picture on the canvas: a sprite from the store drawn into the element's
// rectangle, tinted by `color`. With no sprite it is a plain rectangle of
// its colour (a dimming veil, a blocker).
//
// Pictures are vector art rasterised at the size they are drawn. A panel or
// a button drawn at another aspect than its picture is sliced: the border
// (in the picture's own pixels at its natural size) keeps its shape, rounded
// corners included, and only the middle stretches or shrinks. The border is
// drawn sliceScale times its natural size (a 120-pixel pill button drawn 96
// high takes 0.8, so its round ends stay round).

#include <glm/glm.hpp>

#include "engine/Graphic.h"
#include "engine/Resources.h"

namespace engine::ui {

class Image final : public Graphic {
 public:
  Sprite sprite;
  bool preserveAspect = false;
  glm::vec4 border{0.0f};  // left, bottom, right, top; all 0: not sliced
  float sliceScale = 1.0f;
};

}  // namespace engine::ui
