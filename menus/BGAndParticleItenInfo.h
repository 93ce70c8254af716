#pragma once
// One background or trail-colour entry of the hangar, built from the shared
// template: the references the hangar fills from the catalogue, and the
// lock state and catalogue index it was built with.

#include <string>

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "framework/BZone.h"

namespace menus {

class BGAndParticleItenInfo final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::ui::Image> selectedIMG;
  engine::Ref<engine::ui::Image> imageIMG;
  engine::Ref<engine::Text> points;
  engine::Ref<engine::GameObject> lockObj;
  bool isLock = true;
  int index = 0;

  // Both rows use this entry, so it is listed by the name of the row it sits
  // in and its index, "BGItems[1]" or "ParticleItems[3]".
  const char* ZoneName() const override;
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;

 private:
  mutable std::string zoneName;
};

}  // namespace menus
