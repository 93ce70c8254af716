#pragma once
// The hangar's references: the coin balance, the three rows with the
// templates their entries are built from, the frames that mark the selected
// entry of a row, the entries of the last rebuild, and the pop-up that tells
// what a locked plane needs.

#include <vector>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "framework/BZone.h"
#include "menus/BGAndParticleItenInfo.h"
#include "menus/PlaneItemInfo.h"

namespace menus {

class PlaneZone final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::Transform> planeTransform;
  engine::Ref<engine::Transform> bgTransform;
  engine::Ref<engine::Transform> particleTransform;
  engine::Template planeTemplate;
  engine::Template bgAndParticleTemplate;
  engine::Sprite planeSelected;
  engine::Sprite bgSelected;
  engine::Sprite planeUnSelected;
  engine::Sprite bgUnSelected;
  std::vector<engine::Ref<PlaneItemInfo>> planeItemInfoList;
  std::vector<engine::Ref<BGAndParticleItenInfo>> bgItemInfoList;
  std::vector<engine::Ref<BGAndParticleItenInfo>> particleItemInfoList;
  engine::Ref<engine::GameObject> planeUnlockInfoObj;
  engine::Ref<engine::ui::Image> planeIMG;
  engine::Ref<engine::Text> messageTEXT;
  engine::Ref<engine::Text> targetValueTEXT;
  engine::Ref<engine::ui::Slider> slider;

  const char* ZoneName() const override { return "PlaneZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace menus
