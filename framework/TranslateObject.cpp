/*
 * Runs the move as a small state machine: startTranslate arms it, OnLateFrame takes one step a
 * frame, and the component's enabled flag is its on and off switch. The distance is measured
 * before each step.
 */
#include "framework/TranslateObject.h"

#include "engine/World.h"

namespace framework {

TranslateObject::TranslateObject() { SetEnabled(false); }

void TranslateObject::startTranslate(engine::Transform& goal) {
  timeCount = 0.0f;
  SetEnabled(true);
  moveBack = true;
  target = &goal;
  if (initDistance == -1.0f) initDistance = glm::distance(transform().position(), goal.position());
}

void TranslateObject::OnLateFrame() {
  engine::Transform* goal = target.get();
  if (!goal) return;
  float dt = world().time().deltaTime;
  engine::Transform& own = transform();
  float distance = glm::distance(own.position(), goal->position());
  // Along the object's own axes: backwards is -forward in its local frame.
  if (moveBack) {
    if (distance < BACK_DISTANCE) {
      own.SetPosition(own.position() - own.forward() * (speed * dt));
    } else {
      // With waitTime 2 and frames of 0.5 s, the fourth frame at 10 units or more ends the wait.
      timeCount += dt;
      moveBack = waitTime > timeCount;
    }
  } else if (distance > initDistance) {
    own.SetPosition(own.position() + own.forward() * (speed * dt));
  } else {
    SetEnabled(false);
  }
}

}  // namespace framework
