#pragma once
// The challenge screen's references: its backdrop and the reward label of
// each of the four challenge buttons.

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

  const char* ZoneName() const override { return "ChallangeZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace menus
