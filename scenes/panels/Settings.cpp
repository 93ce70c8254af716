// The settings dialog, and the controls dialog it opens.

#include "menus/GameOverAndCompleteManager.h"
#include "menus/GameOverAndCompleteZone.h"
#include "menus/SettingsManager.h"
#include "menus/SettingsZone.h"
#include "scenes/UiKit.h"
#include "scenes/panels/Panels.h"

namespace scenes::panels {

using engine::GameObject;
using engine::World;
using glm::vec2;
using namespace kit;

namespace {

// Builds the settings dialog and, inside it, a progress box and a controls dialog, both of which
// start hidden. Line makes a row, and Switch or Stepper puts a control on it, binds the presses to
// a manager and stores the parts that will change in the references it is given. Sound, music,
// vibration and the close button go to the result screen's manager and zone, and the other rows go
// to the settings manager through a zone made here. Both managers and the result zone must
// therefore exist first. Rows are placed by a running height, so the order of the statements is
// their order on screen.
constexpr float rowHeight = 92.0f;
constexpr float panelHeight = 1080.0f;
constexpr float rowWidth = 560.0f;

// The two styles are shared by every row that Line makes, so a change here shows on all of them.
const LabelStyle rowLabel{.size = 30, .align = engine::Text::Align::Left};
const LabelStyle rowHint{.size = 22,
                         .bold = false,
                         .color = colors::muted,
                         .align = engine::Text::Align::Left,
                         .shadow = false};

// One line of the dialog: an icon, a label with a hint under it; what it
// sets sits on its right.
GameObject& Line(World& world, GameObject& panel, const char* name, const char* icon, const char* text,
                 const char* hintText, float y) {
  // The row is centred on y and reaches 46 to either side. The label spans -13 to 33 around that
  // centre and the hint -43 to -13, so the two meet without overlapping and stay within the row. A
  // taller font needs new offsets here.
  GameObject& line = Element(world, name, panel);
  Rect(line).At(middle, {0.0f, y}, {rowWidth, rowHeight});
  Picture(world, "Icon", line, icon, {0.0f, 0.5f}, {0.0f, 0.0f}, {68.0f, 68.0f});
  Label(world, "Label", line, text, {0.0f, 0.5f}, {88.0f, 10.0f}, {300.0f, 46.0f}, rowLabel);
  Label(world, "Hint", line, hintText, {0.0f, 0.5f}, {88.0f, -28.0f}, {300.0f, 30.0f}, rowHint);
  return line;
}

// A switch on the right of a line: an invisible face to tap, and the two
// pictures the dialog shows one at a time.
template <class T>
void Switch(World& world, GameObject& line, T& manager, void (T::*handler)(), const char* handlerName,
            engine::Ref<GameObject>& on, engine::Ref<GameObject>& off) {
  // T is the manager's type, which lets one builder serve both the result screen's manager and the
  // settings manager. The pictures are handed back through on and off, which are fields of the
  // caller's zone.
  GameObject& toggle = Element(world, "Switch", line);
  Rect(toggle).At({1.0f, 0.5f}, {0.0f, 0.0f}, {140.0f, 74.0f});
  auto& face = toggle.AddComponent<engine::ui::Image>();
  // The face has no colour of its own, but it gives the button a graphic as large as the pictures.
  face.color = engine::Color::Clear();
  auto& button = toggle.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  Bind(button, manager, handler, handlerName);
  on = &Picture(world, "On", toggle, "art/toggle_on.svg", middle, {0.0f, 0.0f}, {140.0f, 74.0f}).gameObject();
  off = &Picture(world, "Off", toggle, "art/toggle_off.svg", middle, {0.0f, 0.0f}, {140.0f, 74.0f}).gameObject();
  // Both pictures lie in the same place, so just one may be active. The switch starts as on until
  // the zone's references are used to change it.
  off->SetActive(false);
}

// A rate on the right of a line: minus and plus buttons either side of the
// figure, with a bar under it that shows where the rate lies.
void Stepper(World& world, GameObject& line, menus::SettingsManager& manager, void (menus::SettingsManager::*down)(),
             const char* downName, void (menus::SettingsManager::*up)(), const char* upName,
             engine::Ref<engine::Text>& figure, engine::Ref<engine::ui::Slider>& bar) {
  // The buttons and the figure sit 10 above the box's centre to make room for the bar. The buttons
  // span -20 to 40 and the bar -40 to -28, which leaves 8 between them inside a box that reaches
  // 45 each way.
  GameObject& box = Element(world, "Rate", line);
  Rect(box).At({1.0f, 0.5f}, {0.0f, 0.0f}, {250.0f, 90.0f});
  // With the pivot on its right edge, the box grows leftwards from the end of the row.
  Rect(box).Pivot({1.0f, 0.5f});
  Bind(RoundButton(world, "Less", box, "art/icon_minus.svg", {0.0f, 0.5f}, {0.0f, 10.0f}, 60.0f), manager, down,
       downName);
  Bind(RoundButton(world, "More", box, "art/icon_plus.svg", {1.0f, 0.5f}, {0.0f, 10.0f}, 60.0f), manager, up,
       upName);
  const LabelStyle value{.size = 30, .color = colors::gold};
  // The figure and the bar are stored in the caller's fields, so that both can be updated when the
  // rate changes.
  figure = &Label(world, "Value", box, "100 %", middle, {0.0f, 10.0f}, {110.0f, 40.0f}, value);
  bar = &Bar(world, "Bar", box, middle, {0.0f, -34.0f}, {236.0f, 12.0f});
}

}  // namespace

// The settings dialog: sound, music and vibration (the result screen's
// switches), then the settings every player can tune the game with. It sits
// over every screen, since the main menu and the pause panel open it too.
// The lowest two rows carry the saved progress to a file and back.
void BuildSettings(World& world, GameObject& canvas, menus::GameOverAndCompleteManager& manager,
                   menus::GameOverAndCompleteZone& zone, menus::SettingsManager& settings) {
  using Manager = menus::GameOverAndCompleteManager;
  using Rows = menus::SettingsManager;
  GameObject& screen = Screen(world, "Settings", canvas);
  zone.settingObj = &screen;
  auto& rows = screen.AddComponent<menus::SettingsZone>();
  // The settings manager gets its zone here, while the fields of that zone are filled in further
  // down.
  settings.zone = &rows;
  Veil(world, screen, colors::dialogVeil);
  GameObject& panel = Panel(world, "Panel", screen, middle, {0.0f, 0.0f}, {640.0f, panelHeight}, true).gameObject();
  const LabelStyle title{.size = 56, .color = colors::gold};
  Label(world, "Title", panel, "SETTINGS", top, {0.0f, -34.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", panel, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), manager,
       &Manager::OnHideSettingsBtnClicked, "OnHideSettingsBtnClicked");

  // The first centre is 540 - 130 - 46 = 364: half the panel, less the title's space, less half a
  // row. Ten rows of 92 follow, so the last is centred on -464 and ends at -510, 30 above the
  // panel's edge at -540. Another row needs a taller panel or lower rows.
  float y = panelHeight * 0.5f - 130.0f - rowHeight * 0.5f;
  // Each call returns the current centre and then moves down one row, so call it exactly once per
  // row. A second call would leave an empty row.
  auto next = [&y] {
    float at = y;
    y -= rowHeight;
    return at;
  };
  Switch(world, Line(world, panel, "Sound", "art/icon_sound.svg", "SOUND", "Effects and taps", next()), manager,
         &Manager::OnSoundBtnClicked, "OnSoundBtnClicked", zone.soundIMG_ON, zone.soundIMG_OFF);
  Switch(world, Line(world, panel, "Music", "art/icon_music.svg", "MUSIC", "The tune under it all", next()), manager,
         &Manager::OnMusicBtnClicked, "OnMusicBtnClicked", zone.musicIMG_ON, zone.musicIMG_OFF);
  Switch(world, Line(world, panel, "Vibration", "art/icon_vibrate.svg", "VIBRATION", "Buzz when a flight ends",
                     next()),
         manager, &Manager::OnVibrateBtnClicked, "OnVibrateBtnClicked", zone.vibrateIMG_ON, zone.vibrateIMG_OFF);
  Switch(world,
         Line(world, panel, "ReducedMotion", "art/icon_motion.svg", "REDUCED MOTION", "No shake, flashes or confetti",
              next()),
         settings, &Rows::OnReducedMotionBtnClicked, "OnReducedMotionBtnClicked", rows.reducedMotionIMG_ON,
         rows.reducedMotionIMG_OFF);

  GameObject& gentle =
      Line(world, panel, "GentleSpeed", "art/icon_speed.svg", "GENTLER SPEED", "Slower, with its own best", next());
  auto& pace = SecondaryButton(world, "Pace", gentle, "OFF", "", {1.0f, 0.5f}, {0.0f, 0.0f}, {130.0f, 70.0f});
  Bind(pace, settings, &Rows::OnGentleSpeedBtnClicked, "OnGentleSpeedBtnClicked");
  // The button builder returns the button and not its label, so the label is looked up among the
  // children. It is kept because the button's own words show the state.
  rows.gentleSpeedText = pace.gameObject().GetComponentInChildren<engine::Text>(true);

  Stepper(world, Line(world, panel, "Steering", "art/icon_steer.svg", "STEERING", "How far a drag turns", next()),
          settings, &Rows::OnSteeringDownBtnClicked, "OnSteeringDownBtnClicked", &Rows::OnSteeringUpBtnClicked,
          "OnSteeringUpBtnClicked", rows.steeringText, rows.steeringBar);
  Stepper(world, Line(world, panel, "KeyTurn", "art/icon_steer.svg", "KEY TURN", "How fast keys turn", next()),
          settings, &Rows::OnKeyTurnDownBtnClicked, "OnKeyTurnDownBtnClicked", &Rows::OnKeyTurnUpBtnClicked,
          "OnKeyTurnUpBtnClicked", rows.keyTurnText, rows.keyTurnBar);
  GameObject& controls =
      Line(world, panel, "Controls", "art/icon_keys.svg", "CONTROLS", "Keys and pad buttons", next());
  Bind(SecondaryButton(world, "Open", controls, "CHANGE", "", {1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 70.0f}),
       settings, &Rows::OnControlsBtnClicked, "OnControlsBtnClicked");

  // The save's own rows: carry progress to another computer or the browser.
  GameObject& exportRow = Line(world, panel, "ExportProgress", "art/icon_share.svg", "EXPORT PROGRESS",
                               "Save it to a file", next());
  Bind(SecondaryButton(world, "Export", exportRow, "EXPORT", "", {1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 70.0f}),
       settings, &Rows::OnExportProgressBtnClicked, "OnExportProgressBtnClicked");
  GameObject& importRow = Line(world, panel, "ImportProgress", "art/icon_replay.svg", "IMPORT PROGRESS",
                               "Replace it from a file", next());
  Bind(SecondaryButton(world, "Import", importRow, "IMPORT", "", {1.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 70.0f}),
       settings, &Rows::OnImportProgressBtnClicked, "OnImportProgressBtnClicked");

  // The box over both rows: Import's question and its answers, or what
  // Export or Import did and an OK. It takes every press under it.
  GameObject& progressBox = Element(world, "ProgressBox", panel);
  // The centre is the midpoint of the Export row at -372 and the Import row at -464. Two row
  // heights make it span -326 to -510, exactly those rows. This number does not follow the running
  // height, so moving or adding rows above means changing it too.
  Rect(progressBox).At(middle, {0.0f, -418.0f}, {rowWidth + 40.0f, rowHeight * 2.0f});
  progressBox.AddComponent<engine::ui::Image>().color = colors::screenVeil;
  const LabelStyle note{.size = 26, .align = engine::Text::Align::Center};
  rows.progressText = &Label(world, "Note", progressBox, "", top, {0.0f, -12.0f}, {rowWidth, 76.0f}, note);
  // Replace and Cancel share this holder, so the question's two answers can be shown or hidden
  // together.
  GameObject& answers = Element(world, "Answers", progressBox);
  Bind(MainButton(world, "Replace", answers, "REPLACE", "", bottom, {-140.0f, 14.0f}, {240.0f, 76.0f}), settings,
       &Rows::OnImportConfirmBtnClicked, "OnImportConfirmBtnClicked");
  Bind(SecondaryButton(world, "Cancel", answers, "CANCEL", "", bottom, {140.0f, 14.0f}, {240.0f, 76.0f}), settings,
       &Rows::OnImportCancelBtnClicked, "OnImportCancelBtnClicked");
  // OK spans -100 to 100 and overlaps both answers, which lie at -260 to -20 and 20 to 260. The
  // two holders must therefore not be shown together.
  GameObject& done = Element(world, "Done", progressBox);
  Bind(SecondaryButton(world, "Ok", done, "OK", "", bottom, {0.0f, 14.0f}, {200.0f, 76.0f}), settings,
       &Rows::OnProgressOkBtnClicked, "OnProgressOkBtnClicked");
  rows.progressObj = &progressBox;
  rows.importConfirmObj = &answers;
  rows.progressDoneObj = &done;
  // Only the outer box is hidden here. Both holders inside it are still active, so whatever opens
  // the box must also choose between them.
  progressBox.SetActive(false);

  // The controls dialog, over the settings: a row for each action a player
  // may give a key of their own, and each a pad button.
  GameObject& dialog = Element(world, "Controls", screen);
  rows.controlsObj = &dialog;
  Veil(world, dialog, colors::dialogVeil);
  GameObject& box = Panel(world, "Panel", dialog, middle, {0.0f, 0.0f}, {640.0f, panelHeight}, true).gameObject();
  Label(world, "Title", box, "CONTROLS", top, {0.0f, -34.0f}, {400.0f, 80.0f}, title);
  Bind(RoundButton(world, "CloseButton", box, "art/icon_close.svg", topRight, {-20.0f, -20.0f}, 84.0f), settings,
       &Rows::OnHideControlsBtnClicked, "OnHideControlsBtnClicked");
  const LabelStyle heading{.size = 30, .color = colors::gold, .align = engine::Text::Align::Left};
  const LabelStyle action{.size = 30, .align = engine::Text::Align::Left};
  struct Group {
    const char* name;
    const char* heading;
    const char* const* actions;
    std::size_t count;
    bool pad;
  };
  // The position of a name is the slot number passed on for it, so reordering a list changes what
  // its buttons choose. Pause is slot 2 for the keys and slot 4 for the pad.
  static const char* const keyActions[] = {"Turn left", "Turn right", "Pause", "Confirm", "Replay"};
  static const char* const padActions[] = {"Turn left", "Turn right", "Confirm", "Back", "Pause"};
  const Group groups[] = {{"Keys", "KEYBOARD", keyActions, std::size(keyActions), false},
                          {"Pad", "GAME PAD", padActions, std::size(padActions), true}};
  // This height is a top edge for the rows, unlike the centres used in the settings list. The
  // first heading is at 410 and its rows are centred on 330 down to 74. The second heading is at
  // 20 and its rows run from -60 to -316.
  float at = panelHeight * 0.5f - 130.0f;
  for (const Group& group : groups) {
    Label(world, std::string(group.name) + "Heading", box, group.heading, middle, {0.0f, at}, {rowWidth, 40.0f},
          heading);
    at -= 50.0f;
    for (std::size_t i = 0; i < group.count; ++i) {
      GameObject& row = Element(world, std::string(group.name) + group.actions[i], box);
      Rect(row).At(middle, {0.0f, at - 30.0f}, {rowWidth, 60.0f});
      Label(world, "Action", row, group.actions[i], {0.0f, 0.5f}, {0.0f, 0.0f}, {280.0f, 44.0f}, action);
      auto& button = SecondaryButton(world, "Choose", row, "", "", {1.0f, 0.5f}, {0.0f, 0.0f}, {240.0f, 58.0f});
      auto* text = button.gameObject().GetComponentInChildren<engine::Text>(true);
      const int slot = static_cast<int>(i);
      // The listener runs long after this loop has ended, so it captures the reference and the
      // slot by value. Both differ from the loop's own variables, which are gone by then.
      engine::Ref<Rows> target(&settings);
      if (group.pad) {
        rows.padTexts[i] = text;
        button.AddListener([target, slot] { target->ChoosePadButton(slot); }, "OnChoosePadBtnClicked");
      } else {
        // The same index picks the label and the slot, so the text that is updated belongs to the
        // button that was pressed. A longer list needs as many places in the zone's array.
        rows.keyTexts[i] = text;
        button.AddListener([target, slot] { target->ChooseKey(slot); }, "OnChooseKeyBtnClicked");
      }
      // Rows are 60 high and step by 64, which leaves 4 between them.
      at -= 64.0f;
    }
    at -= 20.0f;
  }
  Bind(SecondaryButton(world, "ResetButton", box, "USUAL KEYS", "", bottom, {0.0f, 130.0f}, {300.0f, 72.0f}), settings,
       &Rows::OnResetControlsBtnClicked, "OnResetControlsBtnClicked");
  const LabelStyle hint{.size = 22, .bold = false, .color = colors::muted, .shadow = false};
  rows.controlsHintText = &Label(world, "Hint", box, "", bottom, {0.0f, 50.0f}, {580.0f, 34.0f}, hint);
  // It is hidden last, and separately from the screen, so opening the settings does not open the
  // controls with them.
  dialog.SetActive(false);
}

}  // namespace scenes::panels
