// The settings dialog.

#include "menus/GameOverAndCompleteManager.h"
#include "menus/GameOverAndCompleteZone.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

// The settings dialog: the vibration switch. It is the result screen's, but
// it sits over every screen, since the main menu opens it too.
void BuildSettings(World& world, GameObject& canvas, menus::GameOverAndCompleteManager& manager,
                   menus::GameOverAndCompleteZone& zone) {
  GameObject& screen = Screen(world, "Settings", canvas);
  zone.settingObj = &screen;
  Veil(world, screen, colors::dialogVeil);
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, 0.0f}, {600.0f, 340.0f}, true).gameObject();
  const LabelStyle title{.size = 56, .color = colors::gold};
  Label(world, "Title", panel, "SETTINGS", top, {0.0f, -36.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", panel, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), manager,
       &menus::GameOverAndCompleteManager::OnHideSettingsBtnClicked, "OnHideSettingsBtnClicked");

  GameObject& line = Element(world, "Vibration", panel);
  Rect(line).At(middle, {0.0f, -40.0f}, {520.0f, 110.0f});
  Picture(world, "Icon", line, "art/icon_vibrate.svg", {0.0f, 0.5f}, {0.0f, 0.0f}, {76.0f, 76.0f});
  const LabelStyle label{.size = 38, .align = engine::Text::Align::Left};
  Label(world, "Label", line, "VIBRATION", {0.0f, 0.5f}, {96.0f, 8.0f}, {250.0f, 50.0f}, label);
  const LabelStyle hint{.size = 22,
                    .bold = false,
                    .color = colors::muted,
                    .align = engine::Text::Align::Left,
                    .shadow = false};
  Label(world, "Hint", line, "Buzz when a flight ends", {0.0f, 0.5f}, {96.0f, -32.0f}, {260.0f, 30.0f}, hint);

  // The switch: an invisible face to tap, and the two pictures the screen
  // shows one at a time.
  GameObject& toggle = Element(world, "Switch", line);
  Rect(toggle).At({1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 78.0f});
  auto& face = toggle.AddComponent<engine::ui::Image>();
  face.color = engine::Color::Clear();
  auto& button = toggle.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  Bind(button, manager, &menus::GameOverAndCompleteManager::OnVibrateBtnClicked, "OnVibrateBtnClicked");
  zone.vibrateIMG_ON = &Picture(world, "On", toggle, "art/toggle_on.svg", middle, {0.0f, 0.0f}, {150.0f, 78.0f})
                            .gameObject();
  zone.vibrateIMG_OFF = &Picture(world, "Off", toggle, "art/toggle_off.svg", middle, {0.0f, 0.0f}, {150.0f, 78.0f})
                             .gameObject();
  zone.vibrateIMG_OFF->SetActive(false);
}

}  // namespace scenes::panels
