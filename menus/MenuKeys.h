#pragma once
// The menus by keyboard and game pad, beside the pointer:
// - Confirm (Enter, Space, pad A) taps the focused button, or with none the
//   screen's main button: Resume on the pause panel, OK on the unlock
//   pop-up, Play on the main menu, Next or Replay on the result screen.
// - Replay (R) taps the result screen's Replay.
// - FocusNext and FocusPrevious (Tab and Shift+Tab, the arrows, the d-pad)
//   walk the focus through every button a finger could tap now, in layout
//   order, wrapping at the ends. The focus is drawn as a ring around its
//   button; the ring goes as soon as the pointer is used, or when its
//   button can no longer be tapped.
// Like BackKey it sits on the canvas object and answers in the input step,
// so a key and a tap go the same way.

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/ui/UiRect.h"

namespace menus {

class MenuKeys final : public engine::Component {
 public:
  // The main buttons' handlers, in the order Confirm looks for them.
  static constexpr const char* mainHandlers[] = {"OnResumeBtnClicked", "OnCloseUnlockPopupBtnClicked",
                                                 "OnPlayBtnClicked", "OnReplayBtnClicked"};
  static constexpr float ringMargin = 10.0f;

  void OnCreate() override;

  // The focused button, or null.
  engine::Button* Focused() const { return focus.get(); }
  // The button Confirm would tap now, or null.
  engine::Button* ConfirmTarget() const;

 private:
  void HandleKeys();
  void MoveFocus(int step);
  void PlaceRing();

  engine::Ref<engine::Button> focus;
  engine::Ref<engine::ui::UiRect> ring;
};

}  // namespace menus
