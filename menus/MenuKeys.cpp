#include "menus/MenuKeys.h"

#include <algorithm>

#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "menus/BackKey.h"

namespace menus {

using engine::Action;

void MenuKeys::OnCreate() {
  // The ring is the canvas's last child, so it is drawn over every screen.
  engine::GameObject& object = world().CreateObject("FocusRing", &transform());
  auto& rect = object.AddComponent<engine::ui::UiRect>();
  auto& image = object.AddComponent<engine::ui::Image>();
  image.sprite = {"art/focus_ring.svg"};
  image.border = {28.0f, 28.0f, 28.0f, 28.0f};
  image.sliceScale = 0.6f;
  image.raycastTarget = false;
  ring = &rect;
  object.SetActive(false);
  world().SetPointerHook(*this, [this] { HandleKeys(); });
}

engine::Button* MenuKeys::ConfirmTarget() const {
  std::vector<engine::Button*> reachable = ReachableButtons(gameObject());
  if (engine::Button* f = focus.get(); f && std::find(reachable.begin(), reachable.end(), f) != reachable.end())
    return f;
  for (const char* handler : mainHandlers)
    for (engine::Button* button : reachable)
      if (button->IsBoundTo(handler)) return button;
  return nullptr;
}

void MenuKeys::HandleKeys() {
  engine::Input& input = world().input();
  // A mouse or a finger at work: a focus ring that is showing follows a
  // press onto a button (the canvas has taken that press already), and
  // steps aside for one anywhere else.
  auto* canvas = gameObject().GetComponent<engine::ui::Canvas>();
  if (engine::Button* pressed = canvas ? canvas->PressedThisFrame() : nullptr) {
    if (focus) focus = pressed;
  } else if (input.PointerDown()) {
    focus = nullptr;
  }
  bool confirm = input.Pressed(Action::Confirm);
  bool replay = input.Pressed(Action::Replay);
  int step = input.Pressed(Action::FocusNext) ? 1 : input.Pressed(Action::FocusPrevious) ? -1 : 0;
  if (confirm || replay || step != 0) engine::ui::UpdateLayout(gameObject());
  if (step != 0) MoveFocus(step);
  engine::Button* target = nullptr;
  if (confirm) {
    target = ConfirmTarget();
    if (target) input.Consume(Action::Confirm);
  } else if (replay) {
    for (engine::Button* button : ReachableButtons(gameObject()))
      if (button->IsBoundTo("OnReplayBtnClicked") && button->gameObject().name == "ReplayButton") target = button;
    if (target) input.Consume(Action::Replay);
  }
  if (target) {
    focus = nullptr;
    target->Tap();
    engine::ui::UpdateLayout(gameObject());
  }
  PlaceRing();
}

namespace {

// The buttons as the screen shows them: row by row from the top, and left
// to right along a row. Buttons whose middles lie within half the lower
// one's height of a row's first button share its row.
void InScreenOrder(std::vector<engine::Button*>& buttons) {
  struct Placed {
    engine::Button* button;
    engine::ui::Rect rect;
  };
  std::vector<Placed> placed;
  for (engine::Button* button : buttons)
    placed.push_back({button, button->gameObject().GetComponent<engine::ui::UiRect>()->ScreenRect()});
  auto middle = [](const Placed& p) { return p.rect.y + p.rect.height / 2; };
  std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) { return middle(a) > middle(b); });
  for (std::size_t start = 0; start < placed.size();) {
    std::size_t end = start + 1;
    while (end < placed.size() &&
           middle(placed[start]) - middle(placed[end]) < std::min(placed[start].rect.height, placed[end].rect.height) / 2)
      ++end;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start), placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.rect.x < b.rect.x; });
    start = end;
  }
  for (std::size_t i = 0; i < placed.size(); ++i) buttons[i] = placed[i].button;
}

}  // namespace

void MenuKeys::MoveFocus(int step) {
  std::vector<engine::Button*> reachable = ReachableButtons(gameObject());
  InScreenOrder(reachable);
  if (reachable.empty()) {
    focus = nullptr;
    return;
  }
  auto count = static_cast<int>(reachable.size());
  auto at = std::find(reachable.begin(), reachable.end(), focus.get());
  int index = at == reachable.end() ? (step > 0 ? 0 : count - 1)
                                    : ((static_cast<int>(at - reachable.begin()) + step) % count + count) % count;
  focus = reachable[static_cast<std::size_t>(index)];
  world().input().Consume(step > 0 ? Action::FocusNext : Action::FocusPrevious);
}

void MenuKeys::PlaceRing() {
  engine::ui::UiRect* rect = ring.get();
  if (!rect) return;
  engine::Button* f = focus.get();
  if (f) {
    std::vector<engine::Button*> reachable = ReachableButtons(gameObject());
    if (std::find(reachable.begin(), reachable.end(), f) == reachable.end()) focus = f = nullptr;
  }
  rect->gameObject().SetActive(f != nullptr);
  if (!f) return;
  auto* target = f->gameObject().GetComponent<engine::ui::UiRect>();
  if (!target) return;
  engine::ui::Rect r = target->ScreenRect();
  // Anchored at the canvas's bottom-left corner, so the position is the
  // ring's own bottom-left corner.
  rect->At({0.0f, 0.0f}, {r.x - ringMargin, r.y - ringMargin}, {r.width + 2 * ringMargin, r.height + 2 * ringMargin});
}

}  // namespace menus
