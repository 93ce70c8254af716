/*
 * Shows a challenge's name, level and goal at the start of its flight. OnStart records each
 * graphic's own opacity and hides the object. OnLateFrame then watches isRotate, has Show fill in
 * the texts when play goes live, and on each later frame ages the banner and passes the look from
 * PopInAt to Place.
 */
#include "session/GoalBanner.h"

#include "config/GameData.h"
#include "engine/World.h"
#include "session/ChallengeGoals.h"
#include "session/PopInLook.h"

namespace session {

using config::GameData;

void GoalBanner::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("bannerObj", bannerObj.get());
  visitor.Text("titleText", titleText.get());
  visitor.Text("goalText", goalText.get());
  visitor.Text("howText", howText.get());
}

void GoalBanner::OnStart() {
  // Read before Place has scaled any colour: the fades multiply these stored values, so one
  // showing's fade does not carry into the next.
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
  // Only the change from not live to live starts it. Show sets no look itself, as this same call
  // runs on to Place.
  if (live && !wasLive && data.currentGameMode != ChallengeMode::None) Show();
  wasLive = live;
  if (!playing) return;

  age += world().time().deltaTime;
  // Out as soon as the flight ends: the result is what matters then.
  const float end = popSeconds + holdSeconds + fadeSeconds;
  // With the default times end is 3.55, so a flight over at age 1 jumps to 3.05 and still gets its
  // 0.5 second fade; a fade already running is not restarted.
  if (!live && age < end - fadeSeconds) age = end - fadeSeconds;
  if (age >= end) {
    playing = false;
    bannerObj->SetActive(false);
    return;
  }
  const PopInLook look = PopInAt(age, popSeconds, holdSeconds, fadeSeconds, -0.06f);
  Place(look.alpha, look.scale);
}

}  // namespace session
