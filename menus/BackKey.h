#pragma once
// What "back" (Escape on a desktop, the back button on a phone) means on the
// screens: it taps the topmost back or close button a finger could reach
// now, exactly as a tap on it would. The screens' own buttons are the rules:
// the unlock pop-up's close over the hangar's back, the settings dialog's
// close over whatever it covers, the challenge screen's back. Where no such
// button is up (the main menu, the result screen, a flight) back does
// nothing, and in a flight the pause controller takes it (PauseManager);
// it never quits the game. On the pause panel back is Resume.
//
// It sits on the canvas object and answers in the input step, right after
// the canvas has taken the pointer, so a key and a tap go the same way.

#include <vector>

#include "engine/Object.h"

namespace engine {
class Button;
}

namespace menus {

class BackKey final : public engine::Component {
 public:
  // The handlers of the buttons that go back or close a panel.
  static constexpr const char* backHandlers[] = {"OnBackBtnClicked", "OnCloseUnlockPopupBtnClicked",
                                                 "OnHideSettingsBtnClicked", "OnResumeBtnClicked",
                                                 "OnHideControlsBtnClicked"};

  void OnCreate() override;

  // The button back would tap now, or null.
  engine::Button* Target() const;

 private:
  void HandleBack();
};

// The buttons under the canvas object a finger could tap now (up,
// interactable, and nothing covering their middle), in draw order.
std::vector<engine::Button*> ReachableButtons(engine::GameObject& canvasObject);

}  // namespace menus
