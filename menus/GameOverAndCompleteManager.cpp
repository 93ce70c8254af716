#include "menus/GameOverAndCompleteManager.h"

#include <string>

#include "engine/Log.h"

namespace menus {

void GameOverAndCompleteManager::SetData(bool isComplete, int earnedCoins, int score) {
  engine::Log::Info("GameOverAndCompleteManager.SetData(" + std::string(isComplete ? "True" : "False") + ", " +
                    std::to_string(earnedCoins) + ", " + std::to_string(score) + "): result screen not done yet");
  gameObject().SetActive(true);
}

void GameOverAndCompleteManager::OnSettingBtnClicked() {
  engine::Log::Info("GameOverAndCompleteManager.OnSettingBtnClicked: settings panel not done yet");
}

}  // namespace menus
