#include "menus/PlaneManager.h"

#include "engine/Log.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"

namespace menus {

void PlaneManager::OnShown() { engine::Log::Info("PlaneManager: the hangar is coming soon"); }

void PlaneManager::OnBackBtnClicked() {
  SessionZone().mainMenuManager->CheckForPlaneNotification();
  gameObject().SetActive(false);
}

bool PlaneManager::GetPlaneNotification() {
  if (!saidNoBadge) engine::Log::Info("PlaneManager.GetPlaneNotification: no hangar yet, the new-plane badge stays hidden");
  saidNoBadge = true;
  return false;
}

}  // namespace menus
