#pragma once
// A bar that shows a value between a minimum and a maximum (a plane's speed,
// the progress towards an unlock). The layout stretches fillRect from the
// left edge of the slider to the value, so changing `value` is all a screen
// does. It shows; it does not take drags.

#include "engine/Object.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {

class Slider final : public Component {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  Ref<UiRect> fillRect;

  // Where the value lies between the bounds, clamped to 0..1; 0 when the
  // bounds leave no room (a maximum of 0).
  float normalizedValue() const;
};

}  // namespace engine::ui
