// The pause panel, over every screen but the settings dialog, which it opens:
// Resume, Home and Settings (the vibration switch).

#include "menus/GameOverAndCompleteManager.h"
#include "menus/PauseManager.h"
#include "menus/TouchControls.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using namespace kit;

// Builds the pause panel once, hidden, and wires it to two controllers. The pause manager goes on
// the canvas rather than on the screen, so it does not sit on the object that is switched off, and
// it reaches the panel through pausePanel. Resume and Home call that manager, while Settings calls
// the manager passed in, which must already exist when this runs.
void BuildPause(World& world, GameObject& canvas, menus::GameOverAndCompleteManager& settings) {
  auto& manager = canvas.AddComponent<menus::PauseManager>();
  GameObject& screen = Screen(world, "Pause", canvas);
  manager.pausePanel = &screen;
  Veil(world, screen, {0.03f, 0.05f, 0.14f, 0.7f});
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, 0.0f}, {600.0f, 680.0f}, true).gameObject();
  const LabelStyle title{.size = 60, .color = colors::gold};
  Label(world, "Title", panel, "PAUSED", top, {0.0f, -40.0f}, {400.0f, 84.0f}, title);
  Bind(MainButton(world, "ResumeButton", panel, "RESUME", "art/icon_play.svg", top, {0.0f, -190.0f},
                  {440.0f, 124.0f}),
       manager, &menus::PauseManager::OnResumeBtnClicked, "OnResumeBtnClicked");
  Bind(SecondaryButton(world, "HomeButton", panel, "HOME", "art/icon_home.svg", top, {0.0f, -330.0f},
                       {440.0f, 110.0f}),
       manager, &menus::PauseManager::OnHomeBtnClicked, "OnHomeBtnClicked");
  Bind(SecondaryButton(world, "SettingsButton", panel, "SETTINGS", "art/icon_settings.svg", top, {0.0f, -460.0f},
                       {440.0f, 110.0f}),
       settings, &menus::GameOverAndCompleteManager::OnSettingBtnClicked, "OnSettingBtnClicked");
  const LabelStyle hint{.size = 22, .bold = false, .color = colors::muted, .shadow = false};
  // This line and the hint below are both 34 high and stand 44 apart, which leaves a gap of 10
  // between them.
  manager.settingsText =
      &Label(world, "State", panel, "Gentler speed off, reduced motion off", bottom, {0.0f, 84.0f},
             {540.0f, 34.0f}, hint);
  auto& keys = Label(world, "Hint", panel, "Esc, P or Start resumes. Home ends the flight.", bottom, {0.0f, 40.0f},
                     {540.0f, 34.0f}, hint);
  // The pause manager and the TouchWords component both hold this one label, so code that rewrites
  // its text must reckon with the other holder.
  manager.hintText = &keys;
  auto& fingers = keys.gameObject().AddComponent<menus::TouchWords>();
  fingers.text = &keys;
  fingers.fingerWords = "Tap Resume to fly on. Home ends the flight.";
}

}  // namespace scenes::panels
