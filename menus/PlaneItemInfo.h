#pragma once
// One plane entry of the hangar, built from the plane template: the
// references the hangar fills from the catalogue when it builds the entry,
// and the lock state and catalogue index it was built with.

#include <string>

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "framework/BZone.h"

namespace menus {

class PlaneItemInfo final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> counterText;
  engine::Ref<engine::ui::Image> selectedIMG;
  engine::Ref<engine::ui::Image> planeIMG;
  engine::Ref<engine::ui::Slider> speedSlider;
  engine::Ref<engine::ui::Slider> earningsSlider;
  engine::Ref<engine::GameObject> lockObj;
  engine::Ref<engine::GameObject> notificationObj;
  bool isLock = true;
  int index = 0;

  // Listed by the row and the index, "PlaneItemInfo[2]", so each entry of a
  // rebuilt row shows up under its own name in the driver's dump.
  const char* ZoneName() const override;
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;

 private:
  mutable std::string zoneName;
};

}  // namespace menus
