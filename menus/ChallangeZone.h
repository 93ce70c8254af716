#pragma once
// The challenge screen's references: its backdrop, and on each of the four
// challenge buttons the reward label, the goal and the level.

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/TextureImage.h"
#include "framework/BZone.h"

namespace menus {

class ChallangeZone final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::ui::TextureImage> bgIMG;
  engine::Ref<engine::Text> trialPoints;
  engine::Ref<engine::Text> counterPoints;
  engine::Ref<engine::Text> wavesPoints;
  engine::Ref<engine::Text> enamiesPoints;
  engine::Ref<engine::Text> trialGoal;
  engine::Ref<engine::Text> counterGoal;
  engine::Ref<engine::Text> wavesGoal;
  engine::Ref<engine::Text> enamiesGoal;
  engine::Ref<engine::Text> trialLevel;
  engine::Ref<engine::Text> counterLevel;
  engine::Ref<engine::Text> wavesLevel;
  engine::Ref<engine::Text> enamiesLevel;

  const char* ZoneName() const override { return "ChallangeZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace menus
