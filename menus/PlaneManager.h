#pragma once
// The hangar, opened over the main menu: three rows of entries (planes,
// backgrounds, trail colours) rebuilt from the catalogues and the saved
// progress each time it is shown, the coin balance, and the selected entry
// of each row framed. Backgrounds and trail colours are bought with coins.
// Planes unlock once the best free-play score reaches their threshold; a
// plane unlocked so is marked new (on its entry, and as a badge on the main
// menu and the result screen) until it is tapped, and tapping a plane that
// is still locked opens a pop-up with the score it needs.
//
// Every choice is stored the moment it is made and shown at once on the
// main menu, which stays open under the hangar.

#include "engine/Object.h"
#include "framework/BManager.h"
#include "menus/BGAndParticleItenInfo.h"
#include "menus/PlaneItemInfo.h"
#include "menus/PlaneZone.h"

namespace menus {

class PlaneManager final : public engine::Component {
 public:
  PlaneZone* mZone() { return zone.Get(*this); }

  // What a tap on a locked background or trail colour says while another
  // copy of the game writes the save (this one cannot keep a purchase).
  static constexpr const char* CantBuyShared = "Can't buy while another copy\nof the game is using this save";

  void OnShown() override;
  // Rebuilds every entry of the three rows from the catalogues and the store.
  void PopulateList();
  // Copies the stored lock lists and new-plane marks into the catalogues.
  void SetLockedData();

  void OnPlaneItemBtnClicked(PlaneItemInfo& planeItemInfo);
  void OnBGItenBtnClicked(BGAndParticleItenInfo& bGAndParticleItemInfo);
  void OnParticleItenBtnClicked(BGAndParticleItenInfo& bGAndParticleItemInfo);
  // Refreshes the main menu's badge, then hides this panel.
  void OnBackBtnClicked();

  // Unlocks, stores and marks new every plane whose threshold the stored
  // best score has reached.
  void CheckForPlaneUnlocked();
  // Whether some plane is marked new (after refreshing the marks from the
  // store). It does not unlock anything itself.
  bool GetPlaneNotification();
  // Fills and shows the pop-up for a locked plane: its picture, its
  // threshold and the best score so far.
  void SetPlaneUnlockInfoPoopup(int planeIndex);
  void OnCloseUnlockPopupBtnClicked();

 private:
  void ClearPlaneNotification(PlaneItemInfo& entry);

  framework::ZoneCache<PlaneZone> zone;
};

}  // namespace menus
