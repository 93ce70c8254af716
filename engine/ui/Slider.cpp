/*
 * Turns a slider's value into a fraction: 5 between 0 and 20 gives 0.25.
 */
#include "engine/ui/Slider.h"

#include <algorithm>

namespace engine::ui {

float Slider::normalizedValue() const {
  if (!(maxValue > minValue)) return 0.0f;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

}  // namespace engine::ui
