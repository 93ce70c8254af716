#pragma once
// The notice "Progress can't be saved: …", shown over every screen while what
// the player earns is not reaching the save file (another program holds it,
// the disk is full, the folder cannot be written), and gone again as soon as
// saving works. Looking at the store's status once a frame also keeps the
// held progress moving: the store tries it again a few times a second.

#include <string>

#include "engine/Object.h"
#include "engine/Text.h"
#include "framework/BZone.h"

namespace session {

class SaveNotice final : public engine::Component, public framework::DescribedZone {
 public:
  // Wired by the scene: the notice's panel, hidden while saving works, and
  // its words.
  engine::Ref<engine::GameObject> noticeObj;
  engine::Ref<engine::Text> noticeText;

  static constexpr const char* Lead = "Progress can't be saved: ";

  void OnLateFrame() override;

  const char* ZoneName() const override { return "SaveNotice"; }
  void VisitFields(framework::ZoneFieldVisitor& visitor) override;

 private:
  std::string shown;
};

}  // namespace session
