#pragma once
// The result screen's references: the groups shown for a challenge or for
// free play, their texts and pictures, the buttons, and the settings panel
// with the two pictures of the vibration switch.

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "framework/BZone.h"
#include "session/Celebration.h"

namespace menus {

class GameOverAndCompleteZone final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::GameObject> planeNotificationObj;
  engine::Ref<engine::GameObject> buttonsObj;
  engine::Ref<engine::GameObject> challangeObj;
  engine::Ref<engine::GameObject> challangeCounterObj;
  engine::Ref<engine::GameObject> coinObj;
  engine::Ref<engine::ui::Image> challangeIMG;
  engine::Ref<engine::Text> challangeCounterText;
  engine::Ref<engine::Text> challangeText;
  engine::Ref<engine::GameObject> nextButtonObj;
  engine::Ref<engine::GameObject> bestScoreObj;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> bestScoreText;
  engine::Sprite trialSprite;
  engine::Sprite waveSprite;
  engine::Sprite counterSprite;
  engine::Sprite enemiesSprite;
  engine::Ref<engine::Text> totalCoinText;
  engine::Ref<engine::Text> earnedCoinText;
  engine::Ref<engine::Text> gameStatus;
  engine::Ref<engine::GameObject> settingObj;
  engine::Ref<engine::GameObject> vibrateIMG_ON;
  engine::Ref<engine::GameObject> vibrateIMG_OFF;
  // Added around the outcome: the "NEW BEST" badge of a free-play record,
  // and the confetti and pop that greet it and a completed challenge.
  engine::Ref<engine::GameObject> newBestObj;
  engine::Ref<session::Celebration> celebration;
  // A free-play record that reached a plane's unlock score says so: the
  // line, its words and the plane's picture.
  engine::Ref<engine::GameObject> unlockObj;
  engine::Ref<engine::Text> unlockText;
  engine::Ref<engine::ui::Image> unlockIMG;
  // The sound and music switches beside vibration, drawn the same way.
  engine::Ref<engine::GameObject> soundIMG_ON;
  engine::Ref<engine::GameObject> soundIMG_OFF;
  engine::Ref<engine::GameObject> musicIMG_ON;
  engine::Ref<engine::GameObject> musicIMG_OFF;
  // The mark of a flight flown at a gentler speed, and what it says.
  engine::Ref<engine::GameObject> assistedObj;
  engine::Ref<engine::Text> assistedText;
  // The daily sky's line: its date and the streak of days flown.
  engine::Ref<engine::GameObject> dailyObj;
  engine::Ref<engine::Text> dailyText;

  const char* ZoneName() const override { return "GameOverAndCompleteZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace menus
