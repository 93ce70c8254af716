#pragma once
// The result screen: the outcome, the coins, the best score, and the
// settings panel with the vibration switch.

#include "engine/Object.h"

namespace menus {

class GameOverAndCompleteManager final : public engine::Component {
 public:
  void SetData(bool isComplete, int earnedCoins, int score);
  void OnSettingBtnClicked();
};

}  // namespace menus
