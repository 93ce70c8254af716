/*
 * The three lifecycle handlers each report their own moment to invokeEventMethod, which fires the
 * list only when that moment is the chosen one. The choice is read at the time of the call, so
 * changing eventMethod after its moment has passed fires nothing by itself.
 */
#include "framework/LifecycleEventRelay.h"

#include "engine/SceneOrder.h"
#include "engine/World.h"

namespace framework {

void LifecycleEventRelay::KeepAcrossSceneLoads() { world().KeepAcrossLoads(gameObject()); }

void LifecycleEventRelay::LoadLevel(const std::string& levelName) { world().LoadScene(levelName); }

void LifecycleEventRelay::LoadLevel(int levelIndex) { world().LoadScene(engine::SceneOrder::NameAt(levelIndex)); }

void LifecycleEventRelay::invokeEventMethod(EventMethod invokeMethod) {
  if (invokeMethod == eventMethod) objectEvent.Invoke();
}

void LifecycleEventRelay::OnCreate() { invokeEventMethod(EventMethod::WhenCreated); }
void LifecycleEventRelay::OnShown() { invokeEventMethod(EventMethod::WhenShown); }
void LifecycleEventRelay::OnStart() { invokeEventMethod(EventMethod::WhenStarted); }

}  // namespace framework
