// Building blocks shared by the screens.

#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

// A screen: a full-screen element of the canvas, hidden at first.
GameObject& Screen(World& world, const char* name, GameObject& canvas) {
  GameObject& screen = Element(world, name, canvas);
  screen.SetActive(false);
  return screen;
}

// A coin figure: the coin icon, then the number, on a dark pill.
engine::Text& CoinFigure(World& world, GameObject& parent, const char* name, vec2 anchor, vec2 position, vec2 size,
                         int fontSize) {
  auto& pill = Pill(world, name + std::string("Pill"), parent, anchor, position, size);
  float icon = size.y * 0.78f;
  Picture(world, "CoinIcon", pill.gameObject(), "art/icon_coin.svg", {0.0f, 0.5f}, {size.y * 0.12f, 0.0f},
          {icon, icon});
  const LabelStyle style{.size = fontSize, .align = engine::Text::Align::Right};
  return Label(world, name, pill.gameObject(), "0", {1.0f, 0.5f}, {-size.y * 0.32f, 0.0f},
               {size.x - icon - size.y * 0.5f, size.y * 0.8f}, style);
}

}  // namespace scenes::panels
