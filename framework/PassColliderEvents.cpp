/*
 * Relays one contact to several receivers. The touching shape is held through a Ref and tested
 * again for each listener, because an earlier receiver may have removed it.
 */
#include "framework/PassColliderEvents.h"

namespace framework {

void PassColliderEvents::OnTriggerEnter3D(engine::Shape3D& other) {
  engine::Ref<engine::Shape3D> touching(other);
  for (const auto& listener : eventListeners) {
    engine::Transform* t = listener.get();
    if (!t || !touching) continue;
    if (auto* receiver = t->gameObject().GetComponent<IPassTriggerEvent>())
      receiver->OnEnterTrigger(transform(), *touching);
  }
}

}  // namespace framework
