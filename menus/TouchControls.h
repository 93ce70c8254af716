#pragma once
// What a finger has where a desktop has keys.
//
// PauseButton: during a flight on a touch device, a pause button in the
// corner; a desktop pauses with its keys and shows none. Hidden while the
// pause panel is up and between flights.
//
// TouchWords: a text that names keys (how to steer, how to resume) says
// what a finger does instead on a touch device; elsewhere it is left as
// it is.

#include <string>

#include "engine/Object.h"

namespace engine {
class Text;
}

namespace menus {

class PauseManager;

class PauseButton final : public engine::Component {
 public:
  // Wired by the scene: the button's object.
  engine::Ref<engine::GameObject> button;

  void OnStart() override;
  void OnLateFrame() override;
  void OnPauseBtnClicked();

 private:
  void Show();
  engine::Ref<PauseManager> pause;
};

class TouchWords final : public engine::Component {
 public:
  // Wired by the scene: the text, and its words for a finger.
  engine::Ref<engine::Text> text;
  std::string fingerWords;

  void OnShown() override { Show(); }
  void OnLateFrame() override { Show(); }

 private:
  void Show();
};

}  // namespace menus
