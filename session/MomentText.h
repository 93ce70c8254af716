#pragma once
// A big word in the middle of the screen for a moment that would otherwise
// pass unsaid ("SURVIVED" as a Trail's countdown reaches 0). It pops in,
// holds, and fades out before the result screen comes; a flight that is
// left goes with it.

#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "framework/BZone.h"

namespace session {

class MomentText final : public engine::Component, public framework::DescribedZone {
 public:
  // Wired by the scene: the moment's own object (shown while it plays) and
  // its word.
  engine::Ref<engine::GameObject> momentObj;
  engine::Ref<engine::Text> momentText;

  float popSeconds = 0.25f;
  float holdSeconds = 1.7f;
  float fadeSeconds = 0.5f;

  // The one on the displays, or null (a world without the displays).
  static MomentText* Find(engine::World& world);

  void Show(const std::string& words);

  void OnStart() override;
  void OnLateFrame() override;

  const char* ZoneName() const override { return "MomentText"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;

 private:
  void Place(float alpha, float scale);

  // Each graphic's own opacity, which the fades scale.
  std::vector<std::pair<engine::Ref<engine::Graphic>, float>> looks;
  bool playing = false;
  float age = 0.0f;
};

}  // namespace session
