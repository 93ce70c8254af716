/*
 * Changes the player's settings, rebinds keys and pad buttons, and moves progress in and out
 * through a file. A handler for a setting stores the new value, applies it and then redraws from
 * what was stored, so the labels follow the store and not the tap. Rebinding takes two steps:
 * ChooseKey or ChoosePadButton marks a row as waiting in choosing and slot, and the input hook
 * HandleChoice gives that row the next press. Import also takes two: a box asks first, and only
 * its confirm button reads the file. Export and import have one version for the web page and one
 * for the desktop, both sharing ShowProgressBox and ImportProgress.
 */
#include "menus/SettingsManager.h"

#include <string>

#include "config/PlayerSettings.h"
#include "config/PrefsKey.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "menus/GameOverAndCompleteManager.h"
#include "menus/MainMenuManager.h"
#include "menus/MenuSupport.h"
#include "session/GamePlayManager.h"
#include "session/Sounds.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>

#include "engine/web/PageFiles.h"
#endif

namespace menus {
namespace {

using config::PlayerSettings;
using config::PrefsKey;
using engine::Bindings;

// Listed in the order of the binding slots, because ShowControls looks up the waiting row's name
// with slot. The pad list below has an order of its own.
const char* const keyActions[Bindings::keySlotCount] = {"Turn left", "Turn right", "Pause", "Confirm", "Replay"};
const char* const padActions[Bindings::padSlotCount] = {"Turn left", "Turn right", "Confirm", "Back", "Pause"};
constexpr const char* usualHint = "Tap a row, then press the new key. A key in use swaps places.";

std::string Percent(int percent) { return std::to_string(percent) + " %"; }

// Either pointer may be null and is then skipped. The bar runs from minRate to maxRate, so its
// fill shows the place within the allowed range, not a share of 100.
void ShowRate(engine::Text* text, engine::ui::Slider* bar, int percent) {
  if (text) text->text = Percent(percent);
  if (bar) {
    bar->minValue = static_cast<float>(PlayerSettings::minRate);
    bar->maxValue = static_cast<float>(PlayerSettings::maxRate);
    bar->value = static_cast<float>(percent);
  }
}

}  // namespace

void SettingsZone::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("reducedMotionIMG_ON", reducedMotionIMG_ON.get());
  visitor.Object("reducedMotionIMG_OFF", reducedMotionIMG_OFF.get());
  visitor.Text("gentleSpeedText", gentleSpeedText.get());
  visitor.Text("steeringText", steeringText.get());
  visitor.Text("keyTurnText", keyTurnText.get());
  visitor.Object("controlsObj", controlsObj.get());
  // Paired with keyTexts by position, so a new key slot needs its name here at the same place. The
  // pad names below follow the same rule.
  const char* keyFields[Bindings::keySlotCount] = {"keyTurnLeftText", "keyTurnRightText", "keyPauseText",
                                                   "keyConfirmText", "keyReplayText"};
  for (std::size_t i = 0; i < keyTexts.size(); ++i) visitor.Text(keyFields[i], keyTexts[i].get());
  const char* padFields[Bindings::padSlotCount] = {"padTurnLeftText", "padTurnRightText", "padConfirmText",
                                                   "padBackText", "padPauseText"};
  for (std::size_t i = 0; i < padTexts.size(); ++i) visitor.Text(padFields[i], padTexts[i].get());
  visitor.Text("controlsHintText", controlsHintText.get());
  visitor.Object("progressObj", progressObj.get());
  visitor.Text("progressText", progressText.get());
  visitor.Object("importConfirmObj", importConfirmObj.get());
  visitor.Object("progressDoneObj", progressDoneObj.get());
}

void SettingsManager::OnCreate() {
  world().SetPointerHook(*this, [this] { HandleChoice(); });
}

// Reads every value back from the settings, so a handler need only store its change and call this.
// Any reference the scene left unwired is skipped.
void SettingsManager::Refresh() {
  SettingsZone* z = zone.get();
  if (!z) return;
  const bool calm = PlayerSettings::ReducedMotion();
  if (z->reducedMotionIMG_ON) z->reducedMotionIMG_ON->SetActive(calm);
  if (z->reducedMotionIMG_OFF) z->reducedMotionIMG_OFF->SetActive(!calm);
  const int pace = PlayerSettings::GentleSpeedPercent();
  if (z->gentleSpeedText) z->gentleSpeedText->text = pace == 100 ? "OFF" : Percent(pace);
  ShowRate(z->steeringText.get(), z->steeringBar.get(), PlayerSettings::SteeringSensitivityPercent());
  ShowRate(z->keyTurnText.get(), z->keyTurnBar.get(), PlayerSettings::KeyTurnRatePercent());
  ShowControls();
}

// Redraws all rows and not just the changed one, since giving a row a key already in use alters
// two of them. The waiting row shows a prompt in place of its label, so choosing and slot must be
// up to date before this is called.
void SettingsManager::ShowControls() {
  SettingsZone* z = zone.get();
  if (!z) return;
  const Bindings bindings = PlayerSettings::Bindings();
  for (std::size_t i = 0; i < z->keyTexts.size(); ++i)
    if (auto* text = z->keyTexts[i].get())
      text->text = choosing == Choice::Key && slot == static_cast<int>(i) ? "Press a key"
                                                                           : std::string(engine::KeyLabel(bindings.keys[i]));
  for (std::size_t i = 0; i < z->padTexts.size(); ++i)
    if (auto* text = z->padTexts[i].get())
      text->text = choosing == Choice::Pad && slot == static_cast<int>(i)
                       ? "Press a button"
                       : std::string(engine::PadButtonLabel(bindings.pad[i]));
  if (auto* hint = z->controlsHintText.get()) {
    if (choosing == Choice::Key)
      hint->text = std::string("Press the key for ") + keyActions[slot] + ". Esc cancels.";
    else if (choosing == Choice::Pad)
      hint->text = std::string("Press the pad button for ") + padActions[slot] + ". Esc cancels.";
    else
      hint->text = usualHint;
  }
}

void SettingsManager::OnReducedMotionBtnClicked() {
  PlayerSettings::SetReducedMotion(!PlayerSettings::ReducedMotion());
  PlayerSettings::Apply(&world().input());
  Refresh();
}

void SettingsManager::OnGentleSpeedBtnClicked() {
  PrefsKey::SetInt(PlayerSettings::NextGentleSpeed(PlayerSettings::GentleSpeedPercent()), PrefsKey::GENTLE_SPEED_KEY);
  // From the pause panel the game stands still: the new pace takes over
  // when it resumes.
  if (world().time().timeScale > 0.0f)
    if (session::GamePlayManager* manager = session::GamePlayManager::Instance()) manager->ApplyPace();
  Refresh();
}

// Steps from the stored rate. Refresh then shows the rate as read back, not the sum worked out
// here.
void SettingsManager::ChangeRate(const char* key, int step) {
  PlayerSettings::SetRate(key, PrefsKey::GetInt(key) + step);
  PlayerSettings::Apply(&world().input());
  Refresh();
}

void SettingsManager::OnSteeringDownBtnClicked() {
  ChangeRate(PrefsKey::STEERING_SENSITIVITY_KEY, -PlayerSettings::rateStep);
}
void SettingsManager::OnSteeringUpBtnClicked() { ChangeRate(PrefsKey::STEERING_SENSITIVITY_KEY, PlayerSettings::rateStep); }
void SettingsManager::OnKeyTurnDownBtnClicked() { ChangeRate(PrefsKey::KEY_TURN_RATE_KEY, -PlayerSettings::rateStep); }
void SettingsManager::OnKeyTurnUpBtnClicked() { ChangeRate(PrefsKey::KEY_TURN_RATE_KEY, PlayerSettings::rateStep); }

void SettingsManager::OnControlsBtnClicked() {
  // A choice left waiting is dropped and the labels redrawn before the panel appears, so it never
  // opens on an old prompt.
  choosing = Choice::None;
  ShowControls();
  if (SettingsZone* z = zone.get(); z && z->controlsObj) z->controlsObj->SetActive(true);
}

void SettingsManager::OnHideControlsBtnClicked() {
  choosing = Choice::None;
  if (SettingsZone* z = zone.get(); z && z->controlsObj) z->controlsObj->SetActive(false);
}

void SettingsManager::OnResetControlsBtnClicked() {
  // Cleared ahead of Store, whose redraw would otherwise still show a row as waiting.
  choosing = Choice::None;
  Store(Bindings{});
}

void SettingsManager::ChooseKey(int index) {
  // The bound matters beyond this call: slot later indexes keyActions and is cast to a KeySlot.
  // Choosing a second row while one waits just moves the wait to the new row.
  if (index < 0 || index >= Bindings::keySlotCount) return;
  choosing = Choice::Key;
  slot = index;
  ShowControls();
}

void SettingsManager::ChoosePadButton(int index) {
  if (index < 0 || index >= Bindings::padSlotCount) return;
  // slot is shared with ChooseKey, so choosing is what tells which of the two tables it indexes.
  // The two are set together.
  choosing = Choice::Pad;
  slot = index;
  ShowControls();
}

// Saves the bindings, puts them in force and then redraws. The main menu is told as well, if there
// is one, so that it follows the new keys.
void SettingsManager::Store(const Bindings& bindings) {
  PlayerSettings::SetBindings(bindings);
  PlayerSettings::Apply(&world().input());
  ShowControls();
  if (session::GamePlayManager* manager = session::GamePlayManager::Instance())
    if (session::GamePlayZone* z = manager->mZone(); z && z->mainMenuManager) z->mainMenuManager->ShowControls();
}

// Runs in the input step ahead of the back and menu keys: while a row waits,
// the key it gets (and anything else pressed meanwhile) does nothing else.
void SettingsManager::HandleChoice() {
  if (choosing == Choice::None) return;
  engine::Input& input = world().input();
  SettingsZone* z = zone.get();
  // The panel can vanish without its own hide button, for instance when a parent is hidden. The
  // wait ends then, or the next press would be swallowed and bound to a row nobody sees.
  if (!z || !z->controlsObj || !z->controlsObj->activeInHierarchy()) {
    choosing = Choice::None;
    return;
  }
  const auto key = input.KeyWentDown();
  const auto button = input.PadButtonWentDown();
  // Assign works on this local copy, so nothing is saved or in force until Store is called.
  Bindings bindings = PlayerSettings::Bindings();
  bool done = false;
  // Tested before either Assign, so Escape cancels a key choice and a pad choice alike and cannot
  // itself be bound here.
  if (key == engine::Key::Escape) {
    done = true;
  } else if (choosing == Choice::Key && key) {
    // A refused key leaves done false and the row waiting, so the player can press another at
    // once. On success choosing is cleared before Store, whose redraw then shows the new label and
    // not the prompt.
    if (bindings.Assign(static_cast<Bindings::KeySlot>(slot), *key)) {
      done = true;
      choosing = Choice::None;
      Store(bindings);
    } else if (z->controlsHintText) {
      z->controlsHintText->text = std::string(engine::KeyLabel(*key)) + " always keeps its own job: choose another key.";
    }
  } else if (choosing == Choice::Pad && button) {
    if (bindings.Assign(static_cast<Bindings::PadSlot>(slot), *button)) {
      done = true;
      choosing = Choice::None;
      Store(bindings);
    } else if (z->controlsHintText) {
      z->controlsHintText->text = "The d-pad always keeps its own job: choose another button.";
    }
  }
  // Consumes presses of the wrong kind too: a pad button pressed while a key is awaited does
  // nothing, and the row goes on waiting.
  if (key || button || input.BackPressed()) input.ConsumeAll();
  // Only a cancel gets here with a choice still set; a successful Assign has already cleared it
  // and redrawn through Store.
  if (done && choosing != Choice::None) {
    choosing = Choice::None;
    ShowControls();
  }
}

// One box serves two purposes: with asking it shows the import confirmation, without it the
// control that dismisses a plain message. The contents are set before the box itself is shown.
void SettingsManager::ShowProgressBox(const std::string& text, bool asking) {
  SettingsZone* z = zone.get();
  if (!z) return;
  if (z->progressText) z->progressText->text = text;
  if (z->importConfirmObj) z->importConfirmObj->SetActive(asking);
  if (z->progressDoneObj) z->progressDoneObj->SetActive(!asking);
  if (z->progressObj) z->progressObj->SetActive(true);
}

#ifdef __EMSCRIPTEN__
// A page has no folder of the player's: the file is made in the page's
// memory and goes out as a download; an import reads the picked file from
// there.
namespace {
// Export and import use separate paths, so an export cannot overwrite a picked file that still
// waits for its answer.
constexpr const char* outgoingFile = "/tmp/skydart-progress.json";
constexpr const char* pickedFile = "/tmp/skydart-import.json";
// The picked file's own name, for what Import says of it.
std::string pickedName;
}  // namespace

void SettingsManager::OnExportProgressBtnClicked() {
  const auto result = config::ProgressFile::Export(outgoingFile);
  if (!result.ok) return ShowProgressBox(result.note, false);
  const bool offered = engine::PageOfferDownload(outgoingFile, config::ProgressFile::FileName);
  ::unlink(outgoingFile);
  ShowProgressBox(offered ? std::string("Progress saved to your downloads\nas ") + config::ProgressFile::FileName
                          : std::string("Could not save your progress:\nthe browser refused the download"),
                  false);
}

void SettingsManager::OnImportProgressBtnClicked() {
  // The pick may finish after this handler has returned, so the callback looks the manager up
  // again through the world and does nothing if it is gone.
  engine::World* w = &world();
  engine::PagePickFile(pickedFile, ".json,application/json", config::ProgressFile::maxBytes,
                       [w](const std::string& name) {
                         if (auto* settings = w->FindComponent<SettingsManager>()) settings->OnProgressFilePicked(name);
                       });
}

// Keeps the name and asks; progress stays as it is until OnImportConfirmBtnClicked runs.
void SettingsManager::OnProgressFilePicked(const std::string& name) {
  pickedName = name;
  ShowProgressBox("Replace your progress with the file's?\n" + name, true);
}

void SettingsManager::OnImportCancelBtnClicked() {
  ::unlink(pickedFile);
  if (SettingsZone* z = zone.get(); z && z->progressObj) z->progressObj->SetActive(false);
}

// Also closes the box after an import, when the picked copy is already removed; the second unlink
// then fails and its result is ignored.
void SettingsManager::OnProgressOkBtnClicked() { OnImportCancelBtnClicked(); }

void SettingsManager::OnImportConfirmBtnClicked() {
  auto result = ImportProgress(pickedFile);
  ::unlink(pickedFile);
  if (result.ok && result.saved)
    result.note = "Progress imported: " + std::to_string(result.values) +
                  " values.\nYour old progress is kept in this browser.";
  // A refusal names the file the player picked, not the page's copy of it.
  const std::string copyName = std::filesystem::path(pickedFile).filename().string() + ":";
  // For a picked file mine.json, a note with "skydart-import.json:" in it reads "mine.json:" there
  // instead. Only the first match is replaced, and a note without it stays as it is.
  if (const auto at = result.note.find(copyName); at != std::string::npos)
    result.note.replace(at, copyName.size(), pickedName + ":");
  ShowProgressBox(result.note, false);
}
#else
void SettingsManager::OnExportProgressBtnClicked() {
  // The note is shown whether the export worked or failed.
  ShowProgressBox(config::ProgressFile::Export(config::ProgressFile::DefaultPath()).note, false);
}

void SettingsManager::OnImportProgressBtnClicked() {
  // Names the path that will be read; the reading itself waits for the confirm button.
  ShowProgressBox("Replace your progress with the file's?\n" + config::ProgressFile::DefaultPath().string(), true);
}

// The desktop's Import reads the file in the player's folder; nothing is picked.
void SettingsManager::OnProgressFilePicked(const std::string&) {}

void SettingsManager::OnImportCancelBtnClicked() {
  // Only hides the box: the file here is the player's own and stays where it is.
  if (SettingsZone* z = zone.get(); z && z->progressObj) z->progressObj->SetActive(false);
}

void SettingsManager::OnProgressOkBtnClicked() { OnImportCancelBtnClicked(); }

void SettingsManager::OnImportConfirmBtnClicked() {
  ShowProgressBox(ImportProgress(config::ProgressFile::DefaultPath()).note, false);
}
#endif

// Shared by both versions of the confirm handler. A refused import returns before anything is
// applied again, leaving screens, sounds and pace alone.
config::ProgressFile::Result SettingsManager::ImportProgress(const std::filesystem::path& path) {
  auto result = config::ProgressFile::Import(path);
  if (!result.ok) return result;
  // Everything the game shows or plays by follows the new values.
  PlayerSettings::Apply(&world().input());
  session::Sounds::ApplySwitches();
  // A stopped clock is left stopped, as in OnGentleSpeedBtnClicked; resuming applies the pace.
  if (world().time().timeScale > 0.0f)
    if (session::GamePlayManager* manager = session::GamePlayManager::Instance()) manager->ApplyPace();
  // With the settings panel open, its own opening handler is run again to bring it up to date. If
  // any link on the way to that panel is missing, or it is closed, Refresh does the redraw.
  if (auto* screens = world().FindComponent<GameOverAndCompleteManager>();
      screens && screens->mZone() && screens->mZone()->settingObj && screens->mZone()->settingObj->activeSelf())
    screens->OnSettingBtnClicked();
  else
    Refresh();
  if (auto* menu = world().FindComponent<MainMenuManager>()) menu->SetData();
  return result;
}

}  // namespace menus
