#pragma once
// The banner that announces a challenge's goal as its flight starts
// ("WAVES - LEVEL 2", "Destroy 10 rockets", "Make rockets collide"). It
// watches the session rather than being told: when play goes live in a
// challenge it fills itself from the stored goal, pops in, holds, and fades
// out; it goes at once when the flight ends. Free play shows nothing.

#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "framework/BZone.h"

namespace session {

class GoalBanner final : public engine::Component, public framework::DescribedZone {
 public:
  // Wired by the scene: the banner's own object (shown while it plays) and
  // what it shows.
  engine::Ref<engine::GameObject> bannerObj;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> goalText;
  engine::Ref<engine::Text> howText;
  engine::Ref<engine::ui::Image> challengeIMG;
  engine::Sprite trialSprite, counterSprite, waveSprite, enemiesSprite;

  float popSeconds = 0.25f;
  float holdSeconds = 2.8f;
  float fadeSeconds = 0.5f;

  void OnStart() override;
  void OnLateFrame() override;

  const char* ZoneName() const override { return "GoalBanner"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;

 private:
  void Show();
  void Place(float alpha, float scale);

  // Each graphic's own opacity, which the fades scale.
  std::vector<std::pair<engine::Ref<engine::Graphic>, float>> looks;
  bool wasLive = false;
  bool playing = false;
  float age = 0.0f;
};

}  // namespace session
