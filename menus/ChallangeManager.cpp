#include "menus/ChallangeManager.h"

#include "engine/Log.h"

namespace menus {

void ChallangeManager::OnShown() { engine::Log::Info("ChallangeManager: screen not done yet"); }

}  // namespace menus
