#pragma once
// A texture on the canvas (the menu backdrop). uvRect is the part of the
// texture shown, in whole pictures: a width of 2 repeats it twice across, an
// offset scrolls it. The texture's art tiles, so repeats join seamlessly.

#include "engine/Graphic.h"
#include "engine/Resources.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class TextureImage final : public Graphic {
 public:
  Texture texture;
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine::ui
