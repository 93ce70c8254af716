// The in-flight displays: the score or goal and the coin balance, and the
// markers of rockets chasing from outside the view.

#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"
#include "session/ThreatMarkers.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

// The in-flight displays: score or goal at the top, the coin balance at the
// top right. They catch no presses, so steering works through them.
void BuildHud(World& world, GameObject& canvas, MenuObjects& out) {
  GameObject& hud = Element(world, "HUD", canvas);
  const LabelStyle big{.size = 92};
  out.scoreText = &Label(world, "ScoreText", hud, "", top, {0.0f, -48.0f}, {420.0f, 120.0f}, big);
  out.coinText = &CoinFigure(world, hud, "CoinText", topRight, {-24.0f, -48.0f}, {200.0f, 72.0f}, 40);
  for (engine::Graphic* graphic : hud.GetComponentsInChildren<engine::Graphic>(true)) graphic->raycastTarget = false;
  // Rockets chasing from outside the view show at the screen's edge.
  Element(world, "ThreatMarkers", hud).AddComponent<session::ThreatMarkers>();
}

}  // namespace scenes::panels
