#pragma once
// The main menu's references: the coin balance, the selected plane over the
// selected background, and the new-plane badge on the hangar button.

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextureImage.h"
#include "framework/BZone.h"

namespace menus {

class MainMenuZone final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::ui::Image> planeIMG;
  engine::Ref<engine::ui::TextureImage> bgIMG;
  engine::Ref<engine::GameObject> planeNotificationObj;
  // Under Play, what it starts when that is not free play: the challenge
  // played last, at its level ("Play starts WAVES  ·  LEVEL 3").
  engine::Ref<engine::GameObject> playModeObj;
  engine::Ref<engine::Text> playModeText;
  // The desktop's line naming the controls, with the player's own keys.
  engine::Ref<engine::Text> controlsText;

  const char* ZoneName() const override { return "MainMenuZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace menus
