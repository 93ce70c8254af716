#pragma once
// An orthographic camera looking along +z. It draws what lies in front of it
// into the logical screen; cameras draw in order of depth, lowest first.

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Object.h"

namespace engine {

class Camera final : public Component {
 public:
  enum class ClearMode { SolidColor, DepthOnly };

  float orthographicSize = 6.4f;  // half the view's height, in world units
  float depth = 0.0f;
  ClearMode clearFlags = ClearMode::SolidColor;
  Color backgroundColor{0.18f, 0.42f, 0.68f, 1.0f};
  bool isMain = false;            // the game's main (world) camera

  // World point to logical screen pixels (origin bottom-left, y up); z is
  // the depth in world units in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // World units per logical pixel.
  float UnitsPerPixel() const;

  // The main camera of the current world, or null.
  static Camera* main();
};

}  // namespace engine
