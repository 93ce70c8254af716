#pragma once
// The primary pointer (the first finger, or the left mouse button), as the
// game sees it during one frame: went down, held, went up, and where, in
// logical screen pixels with the origin at the bottom-left and y up (the same
// space the cameras project into).
//
// Also the "back" request: the phone's back button, or Escape on a desktop.
// The engine does not decide what back means; it only shows the request for
// one frame, and the game's user interface answers it.

#include <glm/glm.hpp>

namespace engine {

class Input final {
 public:
  bool PointerDown() const { return down; }
  bool PointerHeld() const { return held; }
  bool PointerUp() const { return up; }
  glm::vec2 PointerPosition() const { return position; }

  // Backends report the pointer as it is now; the frame loop turns the
  // changes into down/up edges once per frame.
  void SetPointer(bool pressed, glm::vec2 screenPosition);
  void BeginFrame();
  // A tap that the user interface took is not seen by the game below it.
  void ConsumePointer();

  // Backends ask for "back" whenever the key comes; the game sees it as
  // BackPressed() during the next frame only, however many requests came
  // between two frames.
  void RequestBack() { backRequested = true; }
  bool BackPressed() const { return back; }

 private:
  bool pressedNow = false;
  bool pressedLastFrame = false;
  bool pressedSinceLastFrame = false;
  bool releasedSinceLastFrame = false;
  bool down = false;
  bool held = false;
  bool up = false;
  bool backRequested = false;
  bool back = false;
  glm::vec2 position{0.0f};
};

}  // namespace engine
