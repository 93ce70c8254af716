#pragma once
// What every screen controller needs: the session controller's zone, through
// which the screens reach each other, and a checked step from a looked-up
// pointer to the thing itself. A missing zone or manager is a fault in the
// scene data; it aborts the handler in progress (and is logged) instead of
// crashing the game.

#include "engine/Ref.h"
#include "session/GamePlayManager.h"

namespace menus {

template <class T>
T& Must(T* found) {
  if (!found) engine::ThrowMissingReference();
  return *found;
}

inline session::GamePlayManager& Session() { return Must(session::GamePlayManager::Instance()); }
inline session::GamePlayZone& SessionZone() { return Must(Session().mZone()); }

}  // namespace menus
