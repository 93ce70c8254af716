#pragma once
// The result screen that closes every session: for a challenge its picture,
// name, level and outcome, with the completion reward counted up into the
// balance; for free play the score and the best score. Its buttons lead
// home, to the hangar, to another session in the same mode and to the share
// sheet. It also owns the settings panel with the vibration switch, which
// the main menu opens too.

#include <cstddef>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/BManager.h"
#include "menus/GameOverAndCompleteZone.h"

namespace menus {

class GameOverAndCompleteManager final : public engine::Component {
 public:
  GameOverAndCompleteZone* mZone() { return zone.Get(*this); }

  void OnShown() override;
  // Fills and shows the screen. earnedCoins (the coins picked up in flight)
  // shows nowhere: they are in the balance already.
  void SetData(bool isComplete, int earnedCoins, int score);
  // Counts the reward into the shown balance; it stops when the screen
  // hides, and the stored balance holds the whole reward from the start.
  engine::Routine IncreaseCoins(int earnedCoins, int totalCoins);

  void OnHomeBtnClicked();
  void OnPlaneBtnClicked();
  void OnReplayBtnClicked();
  void OnSettingBtnClicked();
  void OnHideSettingsBtnClicked();
  void OnVibrateBtnClicked();
  void SetvibrateStatus(int isOn, bool caDoVibrate);
  // Sound and music: each press flips the stored switch, shows it, and the
  // audio follows at once.
  void OnSoundBtnClicked();
  void OnMusicBtnClicked();
  void SetsoundStatus(int isOn);
  void SetmusicStatus(int isOn);
  void OnShareBtnClicked();

 private:
  void SetBadge();
  void Celebrate(bool newBest, bool challengeCompleted);
  void ShowUnlocks(const std::vector<std::size_t>& planes);

  framework::ZoneCache<GameOverAndCompleteZone> zone;
  int lastScore = 0;  // the score shown, for the daily sky's share text
};

}  // namespace menus
