#pragma once
// 3-D colliders and the trigger contacts they report. There is no 3-D
// simulation in the game; the contact is delivered the way a 3-D step would
// deliver it, through SendTriggerEnter3D, so that components listening for
// 3-D triggers can be placed and exercised. The game's actors use the 2-D
// contacts of Physics2D, which never reach these handlers.

#include "engine/Object.h"

namespace engine {

class Shape3D final : public Component {
 public:
  bool isTrigger = true;
};

// Implemented by components that want 3-D trigger contacts.
class TriggerHandler3D {
 public:
  virtual ~TriggerHandler3D() = default;
  virtual void OnTriggerEnter3D(Shape3D& other) = 0;
};

// A trigger contact between `touched` and `other` began: every active handler
// on `touched` is told, in component order, each isolated like any handler.
void SendTriggerEnter3D(GameObject& touched, Shape3D& other);

}  // namespace engine
