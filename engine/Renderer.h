#pragma once
// What a backend draws the world with. The window backend presents each
// frame; the headless backend draws only when a screenshot is asked for.

namespace engine {

class World;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(World& world) = 0;
};

}  // namespace engine
