#pragma once
// The hangar screen, opened over the main menu. Its catalogue (planes,
// backgrounds, trail colours) is not built yet: for now the panel says so
// plainly and offers a way back, and it reports no newly unlocked plane.

#include "engine/Object.h"

namespace menus {

class PlaneManager final : public engine::Component {
 public:
  void OnShown() override;
  // Refreshes the main menu's badge, then hides this panel.
  void OnBackBtnClicked();
  // Whether a newly unlocked plane waits to be looked at. The hangar cannot
  // tell yet, so no badge ever shows.
  bool GetPlaneNotification();

 private:
  bool saidNoBadge = false;
};

}  // namespace menus
