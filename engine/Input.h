#pragma once
// The primary pointer (the first finger, or the left mouse button), as the
// game sees it during one frame: went down, held, went up, and where, in
// logical screen pixels with the origin at the bottom-left and y up (the same
// space the cameras project into).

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

 private:
  bool pressedNow = false;
  bool pressedLastFrame = false;
  bool pressedSinceLastFrame = false;
  bool releasedSinceLastFrame = false;
  bool down = false;
  bool held = false;
  bool up = false;
  glm::vec2 position{0.0f};
};

}  // namespace engine
