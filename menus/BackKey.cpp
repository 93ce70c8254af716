#include "menus/BackKey.h"

#include <algorithm>
#include <string>

#include "engine/Button.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiRect.h"

namespace menus {
namespace {

bool GoesBack(const engine::Button& button) {
  return std::any_of(std::begin(BackKey::backHandlers), std::end(BackKey::backHandlers),
                     [&](const char* handler) { return button.IsBoundTo(handler); });
}

// The back and close buttons under `object` that are up now, in draw order
// (the last one is on top).
void CollectBackButtons(engine::GameObject& object, std::vector<engine::Button*>& out) {
  if (!object.activeSelf() || object.IsRemoving()) return;
  for (engine::Button* button : object.GetComponents<engine::Button>())
    if (button->enabled() && button->interactable && GoesBack(*button)) out.push_back(button);
  for (engine::Transform* child : object.transform().Children()) CollectBackButtons(child->gameObject(), out);
}

void CollectButtons(engine::GameObject& object, std::vector<engine::Button*>& out) {
  if (!object.activeSelf() || object.IsRemoving()) return;
  for (engine::Button* button : object.GetComponents<engine::Button>())
    if (button->enabled() && button->interactable) out.push_back(button);
  for (engine::Transform* child : object.transform().Children()) CollectButtons(child->gameObject(), out);
}

}  // namespace

std::vector<engine::Button*> ReachableButtons(engine::GameObject& canvasObject) {
  std::vector<engine::Button*> reachable;
  auto* canvas = canvasObject.GetComponent<engine::ui::Canvas>();
  if (!canvas || !canvas->Visible()) return reachable;
  std::vector<engine::Button*> buttons;
  CollectButtons(canvasObject, buttons);
  for (engine::Button* button : buttons) {
    auto* rect = button->gameObject().GetComponent<engine::ui::UiRect>();
    if (rect && canvas->ButtonAt(rect->ScreenRect().center()) == button) reachable.push_back(button);
  }
  return reachable;
}

void BackKey::OnCreate() {
  world().SetPointerHook(*this, [this] {
    if (world().input().BackPressed()) HandleBack();
  });
}

engine::Button* BackKey::Target() const {
  auto* canvas = gameObject().GetComponent<engine::ui::Canvas>();
  if (!canvas || !canvas->Visible()) return nullptr;
  std::vector<engine::Button*> buttons;
  CollectBackButtons(gameObject(), buttons);
  // A button under a later panel's veil is hidden from a finger, and so from
  // the key: only one a tap at its middle would reach counts.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    auto* rect = (*it)->gameObject().GetComponent<engine::ui::UiRect>();
    if (rect && canvas->ButtonAt(rect->ScreenRect().center()) == *it) return *it;
  }
  return nullptr;
}

void BackKey::HandleBack() {
  // A tap earlier in this frame may have opened or closed a panel.
  engine::ui::UpdateLayout(gameObject());
  if (engine::Button* button = Target()) {
    world().input().ConsumeBack();
    button->Tap();
  }
}

}  // namespace menus
