/*
 * Runs the canvas in two steps a frame. The pointer hook lays the tree out, hit-tests a new press
 * and follows it until release, keeping the button in `held` between frames; the late frame lays
 * out again and advances the shake. Messages are ordinary objects under the canvas, built on first
 * use and hidden by a timer.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiRect.h"

namespace engine::ui {
// Appends to `out` without clearing it. An inactive or departing object cuts off its whole
// subtree, so children of a hidden panel catch nothing.
void CollectPressTargets(GameObject& object, std::vector<Graphic*>& out) {
  if (!object.activeSelf() || object.IsRemoving()) return;
  for (Graphic* g : object.GetComponents<Graphic>())
    if (g->enabled() && g->raycastTarget) out.push_back(g);
  for (Transform* child : object.transform().Children()) CollectPressTargets(child->gameObject(), out);
}

void Canvas::OnCreate() {
  world().SetPointerHook(*this, [this] { HandlePointer(); });
}

bool Canvas::Visible() const {
  if (!isActiveAndEnabled()) return false;
  if (!overlayCamera) return true;
  return overlayCamera->isActiveAndEnabled();
}

Button* Canvas::ButtonAt(glm::vec2 screenPoint) const {
  std::vector<Graphic*> targets;
  CollectPressTargets(gameObject(), targets);
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    auto* rt = (*it)->gameObject().GetComponent<UiRect>();
    if (!rt || !rt->Contains(screenPoint)) continue;
    // The topmost graphic here decides: its button, or a button it sits in.
    for (Transform* t = &(*it)->transform(); t; t = t->parent()) {
      // A button that is switched off still ends the search with null, so it shields whatever lies
      // beneath it.
      if (auto* button = t->gameObject().GetComponent<Button>())
        return button->interactable && button->isActiveAndEnabled() ? button : nullptr;
      if (&t->gameObject() == &gameObject()) break;
    }
    return nullptr;
  }
  return nullptr;
}

void Canvas::HandlePointer() {
  // Hit-testing reads the rectangles, so they must first match whatever was shown or moved since
  // the last layout.
  UpdateLayout(gameObject());
  Input& input = world().input();
  glm::vec2 at = input.PointerPosition();
  pressedNow.reset();
  if (input.PointerDown()) {
    if (Button* button = ButtonAt(at)) {
      held = button;
      pressedNow = button;
      holding = true;
    }
  }
  if (!holding) return;
  // `holding` is kept apart from `held` so that a button gone in mid-press can be told from no
  // press at all.
  Button* button = held.get();
  if (!button || !button->isActiveAndEnabled()) {
    // The button went away under the finger (a key closed its panel): the
    // finger is no longer the panel's, and the game below may take it.
    holding = false;
    held.reset();
    return;
  }
  bool over = button && ButtonAt(at) == button;
  // A pointer no longer held counts as released even without an up event, so a press cannot stay
  // stuck.
  bool released = input.PointerUp() || !input.PointerHeld();
  if (button) button->SetPressed(over && !released);
  // Consumed even after the finger slides off the button, and in the release frame too.
  input.ConsumePointer();
  if (released) {
    // Cleared before Tap, so whatever the tap sets off finds no press held.
    holding = false;
    held.reset();
    if (over) button->Tap();
  }
}

void Canvas::OnLateFrame() {
  UpdateLayout(gameObject());
  float dt = world().time().unscaledDeltaTime;
  shakeClock += dt;
  shakeLeft = std::max(0.0f, shakeLeft - dt);
}

void Canvas::Shake(float seconds, float pixels) {
  // The length is kept for the fade: with 0.1 s left of 0.4 s, a 10-pixel shake reaches at most
  // 2.5 pixels on each axis.
  shakeLeft = shakeLength = std::max(0.0f, seconds);
  shakePixels = pixels;
}

glm::vec2 Canvas::ShakeOffset() const {
  if (shakeLeft <= 0.0f || shakeLength <= 0.0f) return {0.0f, 0.0f};
  // A quick wobble that dies away; it follows the game's clock, so a
  // replayed session shakes the same way.
  float fade = shakeLeft / shakeLength;
  auto t = static_cast<float>(shakeClock);
  return glm::vec2(std::sin(t * 83.0f), std::cos(t * 71.0f)) * shakePixels * fade;
}

void Canvas::ShowMessage(const std::string& message, float seconds) {
  if (!messageBox) {
    GameObject& box = world().CreateObject("Message", &transform());
    auto& rt = box.AddComponent<UiRect>();
    // Clear of the notice that saving does not work, which sits lower.
    rt.At({0.5f, 0.0f}, {0.0f, 100.0f}, {560.0f, 90.0f});
    auto& back = box.AddComponent<Image>();
    back.color = {0.06f, 0.08f, 0.18f, 0.88f};
    back.raycastTarget = false;
    GameObject& label = world().CreateObject("MessageText", &box.transform());
    label.AddComponent<UiRect>().Stretch({0, 0}, {1, 1}, 12.0f);
    auto& text = label.AddComponent<Text>();
    text.fontSize = 34;
    text.bold = true;
    text.raycastTarget = false;
    messageBox = &box;
    messageText = &text;
  }
  messageText->text = message;
  messageBox->transform().SetAsLastSibling();
  messageBox->SetActive(true);
  RebuildLayout(*messageBox);
  // Without this, a 2 s message followed at 1.5 s by another would hide the new one after only 0.5
  // s.
  CancelInvoke("HideMessage");
  Invoke("HideMessage", seconds, [this] {
    if (GameObject* box = messageBox.get()) box->SetActive(false);
  });
}

Canvas* Canvas::Find(World& world) { return world.FindComponent<Canvas>(); }

}  // namespace engine::ui
