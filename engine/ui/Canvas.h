#pragma once
// The screen-space canvas: the root of the user interface, drawn by the
// overlay camera over the world. Everything under its object is drawn in
// hierarchy order (a parent before its children, siblings in order), so a
// panel shown later in the list covers the ones before it.
//
// The canvas also takes the pointer first in every frame (a hook in the
// world's input step, before any game handler). A press is hit-tested in
// reverse draw order: the topmost graphic that catches presses decides. If
// it belongs to an interactive button, that button holds the press, shows
// itself pressed, and the whole press is consumed so steering never sees
// it; a release over the same button taps it. A press on anything else
// (the in-flight displays catch none) is left for the game.
//
// Two device services are shown here on a desktop: a short message at the
// bottom of the screen (the share sheet's "copied" note) and a brief shake
// of the overlay in place of a vibration.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Text.h"

namespace engine::ui {

class Canvas final : public Component {
 public:
  // The camera that draws the canvas; the canvas is not drawn while that
  // camera is switched off. Empty: always drawn.
  Ref<Camera> overlayCamera;

  void OnCreate() override;
  void OnLateFrame() override;

  // Whether the backend should draw the canvas now.
  bool Visible() const;

  // The topmost button under a screen point that would take a press there,
  // or null when something else (or nothing) is on top.
  Button* ButtonAt(glm::vec2 screenPoint) const;

  // Shakes what the canvas draws for a moment, by up to `pixels`.
  void Shake(float seconds, float pixels);
  // The overlay's offset now, in screen pixels.
  glm::vec2 ShakeOffset() const;

  // The button a press went down on in this frame's input step, or null:
  // whoever answers keys after the canvas (the keyboard's focus) can follow
  // the pointer though the press is the canvas's.
  Button* PressedThisFrame() const { return pressedNow.get(); }

  // Shows `message` in a small box near the bottom of the screen for
  // `seconds`; a newer message replaces an older one.
  void ShowMessage(const std::string& message, float seconds = 2.0f);

  // The first active canvas of the world, or null.
  static Canvas* Find(World& world);

 private:
  void HandlePointer();

  Ref<Button> held;
  Ref<Button> pressedNow;
  bool holding = false;
  float shakeLeft = 0.0f;
  float shakeLength = 0.0f;
  float shakePixels = 0.0f;
  double shakeClock = 0.0;
  Ref<GameObject> messageBox;
  Ref<Text> messageText;
};

// The graphics under `object` that catch presses, in draw order (the last
// one is on top).
void CollectPressTargets(GameObject& object, std::vector<Graphic*>& out);

}  // namespace engine::ui
