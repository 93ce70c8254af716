/*
 * Turns a solid collision with an object tagged destroyerTag into a delayed destruction of the
 * component's own object.
 */
#include "session/TouchDestroy.h"

#include "engine/World.h"

namespace session {

void TouchDestroy::OnSolidCollision(engine::GameObject& other) {
  if (destroyerTag.empty() || other.tag != destroyerTag) return;
  Invoke("destroyObject", delayTime, [this] { destroyObject(); });
}

void TouchDestroy::destroyObject() { world().Destroy(gameObject()); }

}  // namespace session
