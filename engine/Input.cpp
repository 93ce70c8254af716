#include "engine/Input.h"

namespace engine {

void Input::SetPointer(bool pressed, glm::vec2 screenPosition) {
  position = screenPosition;
  if (pressed && !pressedNow) pressedSinceLastFrame = true;
  if (!pressed && pressedNow) releasedSinceLastFrame = true;
  pressedNow = pressed;
}

void Input::BeginFrame() {
  // A press and release between two frames still counts as a tap: it shows
  // as down and up in the same frame.
  down = pressedSinceLastFrame || (pressedNow && !pressedLastFrame);
  up = releasedSinceLastFrame || (!pressedNow && pressedLastFrame);
  held = pressedNow || down;
  pressedLastFrame = pressedNow;
  pressedSinceLastFrame = false;
  releasedSinceLastFrame = false;
  back = backRequested;
  backRequested = false;
}

void Input::ConsumePointer() {
  down = false;
  held = false;
  up = false;
}

}  // namespace engine
