#pragma once
// Fires an event list at one moment of its object's life, chosen in the
// scene: every time it is shown (its first appearance included), once when
// it is created, or once at its first start, when every creation handler of
// the scene has run. Its operations can be bound to event lists too.
//
// Kit: no screen of the game uses it today. It is kept, with its tests, for
// scenes to come, so it has no callers outside framework/ and tests/.

#include <string>

#include "engine/Event.h"
#include "engine/Object.h"

namespace framework {

enum class EventMethod { WhenShown = 0, WhenCreated = 1, WhenStarted = 2 };

class LifecycleEventRelay final : public engine::Component {
 public:
  engine::Event objectEvent;
  EventMethod eventMethod = EventMethod::WhenShown;

  void KeepAcrossSceneLoads();
  void LoadLevel(const std::string& levelName);
  // By build index (engine::SceneOrder); std::out_of_range when there
  // is no such scene.
  void LoadLevel(int levelIndex);
  void invokeEventMethod(EventMethod invokeMethod);

  void OnCreate() override;
  void OnShown() override;
  void OnStart() override;
};

}  // namespace framework
