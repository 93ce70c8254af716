#pragma once
// The main menu's Quit button, on a desktop only: a phone's game is left,
// not quit, so there the button stays hidden. It asks the platform to close
// the game as the window's close button would; saves are already written.

#include "engine/Object.h"

namespace menus {

class QuitButton final : public engine::Component {
 public:
  // Wired by the scene: the button's object, shown or hidden with the menu.
  engine::Ref<engine::GameObject> button;

  void OnShown() override;
  void OnQuitBtnClicked();
};

}  // namespace menus
