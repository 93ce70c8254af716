#include "session/ImpactShake.h"

#include <cmath>

#include "engine/PortableMath.h"
#include "engine/World.h"

namespace session {

void ImpactShake::Kick(float strength, float seconds) {
  amplitude = strength;
  length = seconds;
  age = 0.0f;
}

void ImpactShake::OnLateFrame() {
  // Take back last frame's offset, unless the follow has placed the camera
  // afresh since (it does every frame while the world moves).
  glm::vec3 at = transform().position();
  if (applied != glm::vec3(0.0f) && at == placed) at -= applied;
  applied = glm::vec3(0.0f);
  if (age < length) {
    float left = 1.0f - age / length;
    float t = age;
    float strength = amplitude * left * left;
    applied = {strength * engine::portable::Sin(t * 71.0f) * engine::portable::Cos(t * 13.0f), strength * engine::portable::Cos(t * 57.0f + 1.3f), 0.0f};
    age += world().time().deltaTime;
  }
  placed = at + applied;
  transform().SetPosition(placed);
}

}  // namespace session
