#pragma once
// The main menu: the coin balance, the selected plane over the selected
// background, a badge when a newly unlocked plane waits in the hangar, and
// the buttons to play, open the hangar, the challenges and the settings.
// It refills itself each time it is shown.

#include "config/GameConstants.h"
#include "engine/Object.h"
#include "framework/BManager.h"
#include "menus/MainMenuZone.h"

namespace menus {

class MainMenuManager final : public engine::Component {
 public:
  MainMenuZone* mZone() { return zone.Get(*this); }

  void OnShown() override;
  void OnFrame() override;
  void SetData();
  void CheckForPlaneNotification();
  // Names the player's own turn keys on the Controls line.
  void ShowControls();

  void OnPlayBtnClicked();
  // Free play in today's daily sky (UTC).
  void OnDailyBtnClicked();
  void OnPlaneBtnCLicked();
  void OnChallangeBtnClicked();
  void OnSettingBtnCLicked();
  // The flights panel: a code to fly, the kept best flights to watch.
  void OnFlightsBtnClicked();

  // A session is on its way (Play here, or a challenge chosen on the screen
  // over this one): for the moment until the plane appears and this menu
  // hides, its buttons do nothing, so a second tap cannot start a second
  // session or leave a panel open over the flight.
  void NoteSessionStarting();

 private:
  bool SessionStarting() const;
  void ShowPlayMode();

  framework::ZoneCache<MainMenuZone> zone;
  double sessionRequestedAt = -1.0;
  config::GameConstants::GameMode shownMode = config::GameConstants::GameMode::None;
};

}  // namespace menus
