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

namespace {

using Handler = void (menus::GameOverAndCompleteManager::*)();

// One line of the dialog: an icon, a label with a hint under it, and the
// switch: an invisible face to tap, and the two pictures the screen shows
// one at a time.
void SwitchLine(World& world, GameObject& panel, menus::GameOverAndCompleteManager& manager, const char* name,
                const char* icon, const char* text, const char* hintText, float y, Handler handler,
                const char* handlerName, engine::Ref<GameObject>& on, engine::Ref<GameObject>& off) {
  GameObject& line = Element(world, name, panel);
  Rect(line).At(middle, {0.0f, y}, {520.0f, 110.0f});
  Picture(world, "Icon", line, icon, {0.0f, 0.5f}, {0.0f, 0.0f}, {76.0f, 76.0f});
  const LabelStyle label{.size = 38, .align = engine::Text::Align::Left};
  Label(world, "Label", line, text, {0.0f, 0.5f}, {96.0f, 8.0f}, {250.0f, 50.0f}, label);
  const LabelStyle hint{.size = 22,
                        .bold = false,
                        .color = colors::muted,
                        .align = engine::Text::Align::Left,
                        .shadow = false};
  Label(world, "Hint", line, hintText, {0.0f, 0.5f}, {96.0f, -32.0f}, {260.0f, 30.0f}, hint);

  GameObject& toggle = Element(world, "Switch", line);
  Rect(toggle).At({1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 78.0f});
  auto& face = toggle.AddComponent<engine::ui::Image>();
  face.color = engine::Color::Clear();
  auto& button = toggle.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  Bind(button, manager, handler, handlerName);
  on = &Picture(world, "On", toggle, "art/toggle_on.svg", middle, {0.0f, 0.0f}, {150.0f, 78.0f}).gameObject();
  off = &Picture(world, "Off", toggle, "art/toggle_off.svg", middle, {0.0f, 0.0f}, {150.0f, 78.0f}).gameObject();
  off->SetActive(false);
}

}  // namespace

// The settings dialog: the sound, music and vibration switches. It is the
// result screen's, but it sits over every screen, since the main menu opens
// it too.
void BuildSettings(World& world, GameObject& canvas, menus::GameOverAndCompleteManager& manager,
                   menus::GameOverAndCompleteZone& zone) {
  using Manager = menus::GameOverAndCompleteManager;
  GameObject& screen = Screen(world, "Settings", canvas);
  zone.settingObj = &screen;
  Veil(world, screen, colors::dialogVeil);
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, 0.0f}, {600.0f, 560.0f}, true).gameObject();
  const LabelStyle title{.size = 56, .color = colors::gold};
  Label(world, "Title", panel, "SETTINGS", top, {0.0f, -36.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", panel, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), manager,
       &Manager::OnHideSettingsBtnClicked, "OnHideSettingsBtnClicked");

  SwitchLine(world, panel, manager, "Sound", "art/icon_sound.svg", "SOUND", "Effects and taps", 110.0f,
             &Manager::OnSoundBtnClicked, "OnSoundBtnClicked", zone.soundIMG_ON, zone.soundIMG_OFF);
  SwitchLine(world, panel, manager, "Music", "art/icon_music.svg", "MUSIC", "The tune under it all", -20.0f,
             &Manager::OnMusicBtnClicked, "OnMusicBtnClicked", zone.musicIMG_ON, zone.musicIMG_OFF);
  SwitchLine(world, panel, manager, "Vibration", "art/icon_vibrate.svg", "VIBRATION", "Buzz when a flight ends",
             -150.0f, &Manager::OnVibrateBtnClicked, "OnVibrateBtnClicked", zone.vibrateIMG_ON, zone.vibrateIMG_OFF);
}

}  // namespace scenes::panels
