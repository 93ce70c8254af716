#include "engine/ui/ScrollStrip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

namespace engine::ui {
namespace {

void CollectButtons(GameObject& object, std::vector<Button*>& out) {
  if (!object.activeSelf() || object.IsRemoving()) return;
  for (Button* b : object.GetComponents<Button>())
    if (b->interactable && b->isActiveAndEnabled()) out.push_back(b);
  for (Transform* child : object.transform().Children()) CollectButtons(child->gameObject(), out);
}

bool IsLastChild(const Transform& t) {
  const Transform* parent = t.parent();
  return !parent || parent->Children().back() == &t;
}

}  // namespace

void ScrollStrip::OnCreate() {
  GameObject& catcher = world().CreateObject("DragSurface", &transform());
  catcher.AddComponent<UiRect>().Stretch();
  auto& image = catcher.AddComponent<Image>();
  image.color = Color::Clear();
  surface = &image;
  world().SetPointerHook(*this, [this] { HandlePointer(); });
}

void ScrollStrip::OnHidden() {
  if (Button* button = pressed.get()) button->SetPressed(false);
  pressed.reset();
  tracking = false;
  dragging = false;
}

void ScrollStrip::OnLateFrame() {
  // Whatever was added to the strip after the surface (the content, when
  // the strip was made first) must not stay over it: the canvas hit-tests
  // before the strip sees the next press.
  if (Image* own = surface.get(); own && !IsLastChild(own->transform())) own->transform().SetAsLastSibling();
  // Entries added or removed change the row's width; keep it in bounds.
  SetScrollOffset(offset);
}

glm::vec2 ScrollStrip::ScrollLimits() const {
  auto* own = gameObject().GetComponent<UiRect>();
  UiRect* row = content.get();
  if (!own || !row) return {0.0f, 0.0f};
  float overhang = row->rect().width - own->rect().width;
  if (overhang <= 0.0f) return glm::vec2(-overhang * 0.5f);
  return {-overhang, 0.0f};
}

void ScrollStrip::SetScrollOffset(float value) {
  UiRect* row = content.get();
  if (!row) return;
  // Measure the row as it stands now (it may have just been rebuilt).
  UpdateLayout(gameObject());
  glm::vec2 limits = ScrollLimits();
  offset = std::clamp(value, limits.x, limits.y);
  Place();
}

void ScrollStrip::Place() {
  UiRect& row = *content;
  row.anchorMin.x = 0.0f;
  row.anchorMax.x = 0.0f;
  row.pivot.x = 0.0f;
  if (row.anchoredPosition.x == offset) return;
  row.anchoredPosition.x = offset;
  UpdateLayout(gameObject());
}

bool ScrollStrip::TopmostAt(glm::vec2 screenPoint) const {
  const Image* own = surface.get();
  if (!own) return false;
  // The canvas above the strip, or the strip's root when there is none.
  GameObject* root = &gameObject();
  for (Transform* t = &transform(); t; t = t->parent()) {
    root = &t->gameObject();
    if (root->GetComponent<Canvas>()) break;
  }
  std::vector<Graphic*> targets;
  // The canvas's own walk, so the strip agrees with it on what is on top.
  CollectPressTargets(*root, targets);
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    auto* rt = (*it)->gameObject().GetComponent<UiRect>();
    if (rt && rt->Contains(screenPoint)) return *it == own;
  }
  return false;
}

Button* ScrollStrip::ButtonAt(glm::vec2 screenPoint) const {
  UiRect* row = content.get();
  if (!row) return nullptr;
  std::vector<Button*> buttons;
  CollectButtons(row->gameObject(), buttons);
  // Drawn last is on top.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    auto* rt = (*it)->gameObject().GetComponent<UiRect>();
    if (rt && rt->Contains(screenPoint)) return *it;
  }
  return nullptr;
}

void ScrollStrip::HandlePointer() {
  Input& input = world().input();
  glm::vec2 at = input.PointerPosition();
  if (input.PointerDown() && !tracking && TopmostAt(at)) {
    tracking = true;
    dragging = false;
    pressAt = at;
    offsetAtPress = offset;
    pressed = ButtonAt(at);
  }
  if (!tracking) return;

  bool released = input.PointerUp() || !input.PointerHeld();
  if (!dragging && std::abs(at.x - pressAt.x) > dragThreshold) dragging = true;
  if (dragging) SetScrollOffset(offsetAtPress + (at.x - pressAt.x));
  Button* button = pressed.get();
  bool over = button && !dragging && ButtonAt(at) == button;
  if (button) button->SetPressed(over && !released);
  input.ConsumePointer();
  if (released) {
    tracking = false;
    dragging = false;
    pressed.reset();
    if (over) button->Tap();
  }
}

}  // namespace engine::ui
