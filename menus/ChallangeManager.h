#pragma once
// The challenge screen, opened over the main menu: one button per challenge,
// each showing the coins its next completion pays, with the challenge's
// level and its goal now, starting a session in that mode at once; and a
// back button that returns to free play.

#include "config/GameConstants.h"
#include "engine/Object.h"
#include "framework/BManager.h"
#include "menus/ChallangeZone.h"

namespace menus {

class ChallangeManager final : public engine::Component {
 public:
  ChallangeZone* mZone() { return zone.Get(*this); }

  void OnShown() override;
  void Setdata();

  void OnTrialBtnClicked();
  void OnCounterBtnClicked();
  void OnWavesBtnClicked();
  void OnEnamiesBtnClicked();
  void OnBackBtnClicked();

 private:
  void StartChallenge(config::GameConstants::GameMode mode);

  framework::ZoneCache<ChallangeZone> zone;
};

}  // namespace menus
