#pragma once
// Passes 3-D trigger contacts of its object on to listener objects: each
// listener's component that implements IPassTriggerEvent is told, in array
// order. Listeners without one (or no longer there) are skipped. The 2-D
// contacts the game's actors use do not reach it.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <vector>

#include "engine/Shape3D.h"
#include "engine/Object.h"

namespace framework {

class IPassTriggerEvent {
 public:
  virtual ~IPassTriggerEvent() = default;
  // passObj: the object that was touched; other: the collider that touched it.
  virtual void OnEnterTrigger(engine::Transform& passObj, engine::Shape3D& other) = 0;
};

class PassColliderEvents final : public engine::Component, public engine::TriggerHandler3D {
 public:
  std::vector<engine::Ref<engine::Transform>> eventListeners;

  void OnTriggerEnter3D(engine::Shape3D& other) override;
};

}  // namespace framework
