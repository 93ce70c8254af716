#pragma once
// Zones: components that only hold references to other scene objects for
// their manager. Every zone describes its fields, so tools (the headless
// driver's dump) can list its texts and objects by name.

#include <string>
#include <vector>

#include "engine/Object.h"
#include "framework/Markers.h"

namespace engine {
class Text;
}

namespace framework {

// Visits a zone's reference fields by name.
class ZoneFieldVisitor {
 public:
  virtual ~ZoneFieldVisitor() = default;
  virtual void Text(const char* field, engine::Text* text) = 0;
  virtual void Object(const char* field, engine::GameObject* object) = 0;
};

// Any component that holds references for a screen or a manager.
class DescribedZone {
 public:
  virtual ~DescribedZone() = default;
  virtual const char* ZoneName() const = 0;
  virtual void VisitFields(ZoneFieldVisitor& visitor) = 0;
};

class BZone : public engine::Component, public IZone, public DescribedZone {
 public:
  // Resets, then shows or hides the zone's own object.
  virtual void refreshZoneState(bool state) {
    resetZoneState();
    gameObject().SetActive(state);
  }
  void resetZoneState() override {}
};

// The framework's other zone kinds, kept for the scenes that may use them.
class BodyZone final : public BZone {
 public:
  std::vector<engine::Ref<engine::Transform>> childs;
  const char* ZoneName() const override { return "BodyZone"; }
  void VisitFields(ZoneFieldVisitor&) override {}
};

class EnvironmentZone final : public BZone {
 public:
  engine::Ref<engine::Transform> sunLight;
  const char* ZoneName() const override { return "EnvironmentZone"; }
  void VisitFields(ZoneFieldVisitor&) override {}
};

}  // namespace framework
