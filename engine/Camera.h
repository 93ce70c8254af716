#pragma once
// An orthographic camera looking along +z (its local forward). It draws the
// world's drawables on the layers its culling mask holds into the logical
// screen; cameras draw in order of depth, lowest first (see Drawable.h for
// the whole draw order). Before drawing, a camera clears: to its background
// colour (SolidColor) or only the depth (DepthOnly: what the cameras before
// it drew stays, and it draws over it).

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Color.h"
#include "engine/Object.h"

namespace engine {

class Camera final : public Component {
 public:
  enum class ClearMode { SolidColor, DepthOnly };

  static constexpr std::uint32_t Everything = ~std::uint32_t{0};
  static constexpr int UiLayer = 5;  // the user interface's layer
  static constexpr std::uint32_t LayerMask(int layer) { return std::uint32_t{1} << layer; }

  float orthographicSize = 6.4f;  // half the view's height, in world units
  float depth = 0.0f;
  ClearMode clearFlags = ClearMode::SolidColor;
  Color backgroundColor{0.18f, 0.42f, 0.68f, 1.0f};
  std::uint32_t cullingMask = Everything;  // layers it draws
  float nearClipPlane = 0.3f;              // world units in front of it
  float farClipPlane = 1000.0f;
  bool isMain = false;                     // the game's main (world) camera

  // World point to logical screen pixels (origin bottom-left, y up); z is
  // the depth in world units in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // The same projection as one matrix, for drawing many points.
  glm::mat4 WorldToScreenMatrix() const;
  // World units per logical pixel.
  float UnitsPerPixel() const;
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & LayerMask(layer)) != 0; }

  // The main camera of the current world, or null.
  static Camera* main();
  // The active and enabled cameras of a world, in draw order.
  static std::vector<Camera*> AllCameras(const World& world);
  // The same into `into`, emptied first: a caller that keeps its vector from
  // frame to frame allocates nothing once it is big enough.
  static void AllCameras(const World& world, std::vector<Camera*>& into);
  // How many there are, counted without collecting them.
  static std::size_t EnabledCount(const World& world);
};

}  // namespace engine
