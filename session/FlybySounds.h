#pragma once
// The whoosh of a rocket that just missed: while a flight is live, every
// rocket that comes within `closeRange` of the plane whooshes once, at its
// closest point (the frame it starts to draw away again), placed between
// the speakers where it passes. It whooshes again only after it has been
// beyond `rearmRange`. A rocket that hits the plane is a crash, not a pass.

#include <vector>

#include "engine/Object.h"

namespace session {

class FlybySounds final : public engine::Component {
 public:
  float closeRange = 1.6f;  // world units between the plane and the rocket
  float rearmRange = 3.0f;

  void OnFrame() override;

 private:
  struct Tracked {
    engine::Ref<engine::GameObject> rocket;
    float lastDistance;
    bool closing;
    bool armed;
  };
  std::vector<Tracked> tracked;
  std::vector<engine::GameObject*> rockets;
};

}  // namespace session
