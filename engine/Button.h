#pragma once
// A tappable button. Its tap listeners are bound by operation name in the
// scene data (so tools can find "the button bound to OnPlayBtnClicked") or
// added at run time; either kind can be removed.
//
// The canvas's pointer handling (engine/ui/Canvas.h) turns a press and a
// release over the same button into Tap(), and marks the button pressed
// while a finger holds it, which the backend shows by drawing it darker and
// a little smaller.

#include <functional>
#include <string>
#include <vector>

#include "engine/Graphic.h"
#include "engine/Object.h"

namespace engine {

class Button : public Component {
 public:
  struct Listener {
    std::string handler;  // the bound operation's name; empty for anonymous ones
    std::function<void()> call;
    int id = 0;
  };

  bool interactable = true;
  // The graphic tinted while pressed or not interactable; the button's own
  // object's first graphic when empty.
  Ref<Graphic> targetGraphic;
  Color pressedTint{0.78f, 0.78f, 0.82f, 1.0f};
  Color disabledTint{0.6f, 0.6f, 0.65f, 0.7f};
  float pressedScale = 0.94f;

  // Returns an id for RemoveListener.
  int AddListener(std::function<void()> call, std::string handler = {});
  void RemoveListener(int id);
  void RemoveAllListeners();
  bool IsBoundTo(const std::string& handler) const;
  const std::vector<Listener>& Listeners() const { return listeners; }

  // A completed tap: every listener, in the order added. Each runs isolated,
  // so one failing listener does not stop the others. Then the tap sound,
  // unless a listener started a sound of its own (Play has its own).
  void Tap();
  // The same listeners without the tap sound: for the game choosing on the
  // player's behalf (the hangar marking the stored selection as it builds
  // a row), which the player did not do and must not hear.
  void RunListeners();

  // The effect every button makes when tapped (none until the game names one).
  static inline std::string tapSound;

  // Held down by a finger that is still over it.
  bool isPressed() const { return pressed; }
  void SetPressed(bool value) { pressed = value; }
  // targetGraphic, or the first graphic on the button's own object.
  Graphic* TargetGraphic() const;

  void OnHidden() override { pressed = false; }

 private:
  std::vector<Listener> listeners;
  int nextId = 1;
  bool pressed = false;
};

}  // namespace engine
