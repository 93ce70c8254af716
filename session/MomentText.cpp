/*
 * Puts a given word on screen for a moment and takes it away again. Show sets the text and
 * restarts the age; OnLateFrame advances it and applies the look from PopInAt through Place until
 * the time is up or isMovement goes false.
 */
#include "session/MomentText.h"

#include "config/GameData.h"
#include "session/PopInLook.h"

namespace session {

MomentText* MomentText::Find(engine::World& world) { return world.FindComponent<MomentText>(true); }

void MomentText::VisitFields(framework::ZoneFieldVisitor& visitor) {
  visitor.Object("momentObj", momentObj.get());
  visitor.Text("momentText", momentText.get());
}

void MomentText::OnStart() {
  // Show may have run first. Reading the colours again then would store opacities already scaled
  // by a fade, and hiding the object would cut off the word being shown.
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
  // Alpha 0 and scale 0.7 are what PopInAt gives at age 0, so the object does not appear with the
  // look its last showing ended on.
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
  const PopInLook look = PopInAt(age, popSeconds, holdSeconds, fadeSeconds, 0.08f);
  Place(look.alpha, look.scale);
}

}  // namespace session
