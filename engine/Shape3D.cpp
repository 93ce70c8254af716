/*
 * Tells one object's handlers of a 3-D contact, holding Refs because a handler may remove
 * components.
 */
#include "engine/Shape3D.h"

#include "engine/World.h"

namespace engine {

void SendTriggerEnter3D(GameObject& touched, Shape3D& other) {
  Ref<Shape3D> otherRef(other);
  std::vector<Ref<Component>> handlers;
  for (auto* c : touched.GetComponents<Component>())
    if (dynamic_cast<TriggerHandler3D*>(c)) handlers.emplace_back(c);
  for (auto& ref : handlers) {
    Component* c = ref.get();
    // Checked again each turn: an earlier handler may have disabled this one or removed the other
    // collider.
    if (!c || !c->isActiveAndEnabled() || !otherRef) continue;
    World::RunHandler(*c, "trigger contact 3D", [&] { dynamic_cast<TriggerHandler3D*>(c)->OnTriggerEnter3D(*otherRef); });
  }
}

}  // namespace engine
