#include "menus/MainMenuManager.h"

#include "engine/Log.h"
#include "session/GamePlayManager.h"

namespace menus {

void MainMenuManager::OnShown() { engine::Log::Info("MainMenuManager: screen not done yet"); }

}  // namespace menus

namespace menus {

void MainMenuManager::OnPlayBtnClicked() { session::GamePlayManager::Instance()->OnPlayBtnClicked(); }

}  // namespace menus
