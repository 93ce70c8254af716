#pragma once
// On the main camera: a hard knock that makes a crash felt. Kick() shakes
// the view for a moment, strongest at once and dying away, on top of
// wherever the camera follow put it this frame. The wobble is a fixed
// pattern, not drawn from the game's random source, so a shake never
// changes what happens next in a seeded game.

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace session {

class ImpactShake final : public engine::Component {
 public:
  // amplitude in world units at the start, gone after `seconds`.
  void Kick(float amplitude, float seconds);
  bool shaking() const { return age < length; }

  void OnLateFrame() override;

 private:
  float amplitude = 0.0f;
  float length = 0.0f;
  float age = 0.0f;
  glm::vec3 applied{0.0f};  // the offset added last frame
  glm::vec3 placed{0.0f};   // where that left the camera
};

}  // namespace session
