#pragma once
// A screen of the game scene, shown and hidden by its object's active state.

#include "engine/Object.h"

namespace menus {

class MainMenuManager final : public engine::Component {
 public:
  void OnShown() override;
  void OnPlayBtnClicked();
};

}  // namespace menus
