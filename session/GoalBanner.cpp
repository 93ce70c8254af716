#include "session/GoalBanner.h"

#include <algorithm>
#include <cmath>

#include "config/GameData.h"
#include "engine/World.h"
#include "session/ChallengeGoals.h"

namespace session {

using config::GameData;

void GoalBanner::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("bannerObj", bannerObj.get());
  visitor.Text("titleText", titleText.get());
  visitor.Text("goalText", goalText.get());
  visitor.Text("howText", howText.get());
}

void GoalBanner::OnStart() {
  for (engine::Graphic* graphic : bannerObj->GetComponentsInChildren<engine::Graphic>(true))
    looks.emplace_back(graphic, graphic->color.a);
  bannerObj->SetActive(false);
}

void GoalBanner::Show() {
  const ChallengeMode mode = GameData::Instance().currentGameMode;
  titleText->text = std::string(ChallengeName(mode)) + "  \xC2\xB7  LEVEL " + std::to_string(ChallengeLevel(mode));
  goalText->text = ChallengeGoalText(mode);
  howText->text = ChallengeHowText(mode);
  if (auto* picture = challengeIMG.get()) {
    switch (mode) {
      case ChallengeMode::Trail: picture->sprite = trialSprite; break;
      case ChallengeMode::Counter: picture->sprite = counterSprite; break;
      case ChallengeMode::Waves: picture->sprite = waveSprite; break;
      case ChallengeMode::Enemies: picture->sprite = enemiesSprite; break;
      case ChallengeMode::None: break;
    }
  }
  playing = true;
  age = 0.0f;
  bannerObj->SetActive(true);
}

void GoalBanner::Place(float alpha, float scale) {
  engine::GameObject& banner = *bannerObj;
  banner.transform().localScale = {scale, scale, 1.0f};
  for (auto& [graphic, opacity] : looks)
    if (auto* g = graphic.get()) g->color.a = opacity * alpha;
}

void GoalBanner::OnLateFrame() {
  const GameData& data = GameData::Instance();
  // Play goes live once per flight, a moment after the tap.
  const bool live = data.isRotate;
  if (live && !wasLive && data.currentGameMode != ChallengeMode::None) Show();
  wasLive = live;
  if (!playing) return;

  age += world().time().deltaTime;
  // Out as soon as the flight ends: the result is what matters then.
  const float end = popSeconds + holdSeconds + fadeSeconds;
  if (!live && age < end - fadeSeconds) age = end - fadeSeconds;
  if (age >= end) {
    playing = false;
    bannerObj->SetActive(false);
    return;
  }
  if (age < popSeconds) {
    // Overshoots a little, then settles.
    float t = age / popSeconds;
    float back = 1.0f + 2.2f * std::pow(t - 1.0f, 3.0f) + 1.2f * std::pow(t - 1.0f, 2.0f);
    Place(std::min(1.0f, t * 1.6f), 0.7f + 0.3f * back);
  } else if (age < popSeconds + holdSeconds) {
    Place(1.0f, 1.0f);
  } else {
    float t = (age - popSeconds - holdSeconds) / fadeSeconds;
    Place(1.0f - t, 1.0f - 0.06f * t);
  }
}

}  // namespace session
