#pragma once
// The headless backend: no window, a fixed frame time, the pointer set by a
// script, and a software renderer that draws a frame only when a screenshot
// is asked for.

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {

class World;

class Headless final {
 public:
  explicit Headless(World& world, float frameTime = 1.0f / 60.0f);
  ~Headless();
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  void Frames(int count);
  // Runs whole frames until at least `seconds` of frame time have passed.
  void Advance(double seconds);
  // The pointer in logical screen pixels, origin top-left and y down (as in
  // a screenshot); the game sees it from the next frame on.
  void PointerDown(glm::vec2 topLeftPixels);
  void PointerMove(glm::vec2 topLeftPixels);
  void PointerUp();
  // Draws the current state to a PNG. Returns an error message, or empty.
  std::string Screenshot(const std::string& path);

  float frameTime() const { return step; }

 private:
  World& world;
  float step;
  bool pressed = false;
  glm::vec2 position{0.0f};
  struct Offscreen;
  std::unique_ptr<Offscreen> offscreen;
};

}  // namespace engine
