#pragma once
// The settings a player tunes the game to themselves with: reduced motion,
// the gentler speed (off, 80 % or 65 %), the finger's steering sensitivity
// and the keys' turn rate (50 % to 150 %, in steps of 10), and the keys and
// pad buttons of their own. Each row shows the stored value whenever the
// dialog opens and stores a change at once; the game follows at once too.
//
// Choosing a key: a row's button waits for the next key (or, on a pad row,
// the next pad button); Escape cancels. A key another action already has
// swaps places with this one, so no action is ever left without a key.
// While it waits, the key it gets does nothing else. It sits on the canvas
// ahead of the back and menu keys, so it hears the key first.

#include "config/ProgressFile.h"
#include "engine/Object.h"
#include "menus/SettingsZone.h"

namespace menus {

class SettingsManager final : public engine::Component {
 public:
  engine::Ref<SettingsZone> zone;  // wired by the scene

  void OnCreate() override;

  // Shows every row as stored (the dialog calls it each time it opens).
  void Refresh();

  void OnReducedMotionBtnClicked();
  void OnGentleSpeedBtnClicked();
  void OnSteeringDownBtnClicked();
  void OnSteeringUpBtnClicked();
  void OnKeyTurnDownBtnClicked();
  void OnKeyTurnUpBtnClicked();
  void OnControlsBtnClicked();
  void OnHideControlsBtnClicked();
  void OnResetControlsBtnClicked();
  // A row of the controls dialog: wait for the key (or pad button) of that
  // slot of engine::Bindings.
  void ChooseKey(int slot);
  void ChoosePadButton(int slot);

  // Export writes the saved progress to the player's folder and says where;
  // Import asks first, then replaces the progress with that file's (keeping
  // a copy of the old one) and shows the new values at once.
  void OnExportProgressBtnClicked();
  void OnImportProgressBtnClicked();
  void OnImportConfirmBtnClicked();
  void OnImportCancelBtnClicked();
  void OnProgressOkBtnClicked();
  // In the browser Export is a download and Import starts with the file
  // picker: once the player picks a file, Import's question names it.
  void OnProgressFilePicked(const std::string& name);
  // Imports the file at path and makes the game follow the new values.
  config::ProgressFile::Result ImportProgress(const std::filesystem::path& path);

  bool Choosing() const { return choosing != Choice::None; }

 private:
  enum class Choice { None, Key, Pad };
  void HandleChoice();
  void Store(const engine::Bindings& bindings);
  void ShowControls();
  // Shows the progress box with text, asking (Replace / Cancel) or telling (OK).
  void ShowProgressBox(const std::string& text, bool asking);
  void ChangeRate(const char* key, int step);
  Choice choosing = Choice::None;
  int slot = 0;
};

}  // namespace menus
