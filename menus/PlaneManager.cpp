#include "menus/PlaneManager.h"

#include "engine/Log.h"

namespace menus {

void PlaneManager::OnShown() { engine::Log::Info("PlaneManager: screen not done yet"); }

}  // namespace menus
