/*
 * Both entry points record a goal, a wait and a callback and switch the component on; the
 * late-frame handler then travels first and waits second. timeCount tells the two phases apart,
 * staying at 0 until the wait begins.
 */
#include "framework/LerpObject.h"

#include "engine/World.h"

namespace framework {

LerpObject::LerpObject() { SetEnabled(false); }

void LerpObject::lerp(const glm::vec3& move, float wait, std::function<void()> done) {
  value = move.z;
  target = transform().position() + move;
  SetEnabled(true);
  delay = wait;
  timeCount = 0.0f;
  onComplete = std::move(done);
}

void LerpObject::setTarget(const glm::vec3& goal, float wait, std::function<void()> done) {
  SetEnabled(true);
  delay = wait;
  timeCount = 0.0f;
  target = goal;
  onComplete = std::move(done);
}

void LerpObject::OnLateFrame() {
  float dt = world().time().deltaTime;
  glm::vec3 position = transform().position();
  // Signed along the direction of travel, so an overshoot comes out negative and counts as
  // arrived.
  float remaining = value < 0 ? position.z - target.z : target.z - position.z;
  if (remaining > PATH_PRECISION && timeCount <= 0) {
    position.z += dt * speed * (value > 0 ? 1.0f : -1.0f);
    transform().SetPosition(position);
    return;
  }
  if (timeCount >= delay) {
    // Switched off before the callback runs; doing it afterwards would also stop a move the
    // callback had just started.
    SetEnabled(false);
    // Taken out first: the callback may start the next move at once.
    auto done = onComplete;
    if (done) done();
    return;
  }
  timeCount += dt;
}

void LerpObject::OnHidden() { SetEnabled(false); }

}  // namespace framework
