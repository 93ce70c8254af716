// The notice that progress can't be saved: a dark pill along the bottom edge,
// over every screen and over the flight, that takes no presses (steering and
// the buttons under it work through it).

#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"
#include "session/SaveNotice.h"

namespace scenes::panels {

using namespace kit;

void BuildSaveNotice(engine::World& world, engine::GameObject& canvas) {
  engine::GameObject& holder = Element(world, "SaveNotice", canvas);
  auto& notice = holder.AddComponent<session::SaveNotice>();
  // Under the main menu's lowest button, clear of it.
  auto& pill = Pill(world, "Notice", holder, bottom, {0.0f, 36.0f}, {700.0f, 52.0f});
  pill.color.a = 0.92f;
  const LabelStyle words{.size = 26, .color = colors::gold};
  notice.noticeText = &Label(world, "Text", pill.gameObject(), "", middle, {0.0f, 1.0f}, {680.0f, 44.0f}, words);
  notice.noticeObj = &pill.gameObject();
  pill.gameObject().SetActive(false);
  for (engine::Graphic* graphic : holder.GetComponentsInChildren<engine::Graphic>(true)) graphic->raycastTarget = false;
}

}  // namespace scenes::panels
