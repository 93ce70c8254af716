#include "session/MomentText.h"

#include <algorithm>
#include <cmath>

#include "config/GameData.h"

namespace session {

MomentText* MomentText::Find(engine::World& world) { return world.FindComponent<MomentText>(true); }

void MomentText::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("momentObj", momentObj.get());
  visitor.Text("momentText", momentText.get());
}

void MomentText::OnStart() {
  if (looks.empty())
    for (engine::Graphic* graphic : momentObj->GetComponentsInChildren<engine::Graphic>(true))
      looks.emplace_back(graphic, graphic->color.a);
  if (!playing) momentObj->SetActive(false);
}

void MomentText::Show(const std::string& words) {
  if (looks.empty())
    for (engine::Graphic* graphic : momentObj->GetComponentsInChildren<engine::Graphic>(true))
      looks.emplace_back(graphic, graphic->color.a);
  momentText->text = words;
  playing = true;
  age = 0.0f;
  Place(0.0f, 0.7f);
  momentObj->SetActive(true);
}

void MomentText::Place(float alpha, float scale) {
  momentObj->transform().localScale = {scale, scale, 1.0f};
  for (auto& [graphic, opacity] : looks)
    if (auto* g = graphic.get()) g->color.a = opacity * alpha;
}

void MomentText::OnLateFrame() {
  if (!playing) return;
  age += world().time().deltaTime;
  const float end = popSeconds + holdSeconds + fadeSeconds;
  // A flight left for the main menu takes its moment with it.
  if (age >= end || !config::GameData::Instance().isMovement) {
    playing = false;
    momentObj->SetActive(false);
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
    Place(1.0f - t, 1.0f + 0.08f * t);
  }
}

}  // namespace session
