#pragma once
// The settings dialog's rows beyond the sound, music and vibration switches
// (those are the result screen's): reduced motion, the gentler speed, the
// two steering sliders, and the controls dialog with a row for every key
// and pad button a player may choose.

#include <array>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/ui/Slider.h"
#include "framework/BZone.h"

namespace menus {

class SettingsZone final : public engine::Component, public framework::DescribedZone {
 public:
  engine::Ref<engine::GameObject> reducedMotionIMG_ON;
  engine::Ref<engine::GameObject> reducedMotionIMG_OFF;
  engine::Ref<engine::Text> gentleSpeedText;
  engine::Ref<engine::Text> steeringText;
  engine::Ref<engine::ui::Slider> steeringBar;
  engine::Ref<engine::Text> keyTurnText;
  engine::Ref<engine::ui::Slider> keyTurnBar;
  // The controls dialog, over the settings.
  engine::Ref<engine::GameObject> controlsObj;
  std::array<engine::Ref<engine::Text>, engine::Bindings::keySlotCount> keyTexts;
  std::array<engine::Ref<engine::Text>, engine::Bindings::padSlotCount> padTexts;
  engine::Ref<engine::Text> controlsHintText;
  // The progress rows' box, over both rows while it shows: the question
  // Import asks before it replaces anything (with its two answers), or what
  // Export or Import did (with an OK).
  engine::Ref<engine::GameObject> progressObj;
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::GameObject> importConfirmObj;
  engine::Ref<engine::GameObject> progressDoneObj;

  const char* ZoneName() const override { return "SettingsZone"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;
};

}  // namespace menus
